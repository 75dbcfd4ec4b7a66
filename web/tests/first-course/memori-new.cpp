/*
 * Fills a heap array through one pointer and reads it through another, then frees both blocks.
 */
#include <iostream>
using namespace std;

int main()
{
    int banyak = 3;
    int *p = new int[banyak];
    for (int i = 0; i < banyak; i++) {
        p[i] = (i + 1) * 10;
    }
    int *kedua = p + 1;
    cout << "Elemen kedua: " << *kedua << endl;
    int *satu = new int(7);
    cout << "Isinya: " << *satu << endl;
    delete satu;
    satu = nullptr;
    // kedua points into this block, so it dangles from here on.
    delete[] p;
    p = nullptr;
    return 0;
}
