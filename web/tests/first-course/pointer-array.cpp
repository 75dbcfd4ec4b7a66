/*
 * Sums an array by walking a pointer across it, then shows a last-element pointer and a null one.
 */
#include <iostream>
using namespace std;

int main()
{
    int angka[4] = {10, 20, 30, 40};
    int *p = angka;
    int jumlah = 0;
    // angka + 4 is one past the end: compared with, never dereferenced.
    while (p != angka + 4) {
        jumlah += *p;
        p++;
    }
    cout << "Jumlah semua angka: " << jumlah << endl;
    int *terakhir = &angka[3];
    cout << "Angka terakhir: " << *terakhir << endl;
    int *kosong = nullptr;
    if (kosong == nullptr) {
        cout << "Pointer kosong tidak menunjuk apa-apa" << endl;
    }
    return 0;
}
