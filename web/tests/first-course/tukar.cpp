/*
 * Swaps integers in place, first through references and then through pointers, so the second swap
 * brings x and y back to 5 and 9.
 */
#include <iostream>
using namespace std;

// Menukar dua bilangan lewat referensi
void tukar(int &a, int &b)
{
    // Keeps a's value, which the next line overwrites.
    int sementara = a;
    a = b;
    b = sementara;
}

// Menukar dua bilangan lewat pointer
void tukarPointer(int *a, int *b)
{
    int sementara = *a;
    *a = *b;
    *b = sementara;
}

int main()
{
    int x = 5, y = 9;
    cout << "Sebelum: x = " << x << ", y = " << y << endl;
    tukar(x, y);
    cout << "Sesudah tukar: x = " << x << ", y = " << y << endl;
    tukarPointer(&x, &y);
    cout << "Sesudah tukarPointer: x = " << x << ", y = " << y << endl;
    int angka[3] = {1, 2, 3};
    // A reference can bind to an array element, so this leaves 3 2 1.
    tukar(angka[0], angka[2]);
    cout << "Angka: " << angka[0] << " " << angka[1] << " " << angka[2] << endl;
    return 0;
}
