/*
 * Sums five scores, then averages them by calling the same summing function again.
 */
#include <iostream>
using namespace std;

// Menjumlahkan n elemen pertama sebuah array
int jumlah(int angka[], int n)
{
    int total = 0;
    for (int i = 0; i < n; i++) {
        total += angka[i];
    }
    return total;
}

double rataRata(int angka[], int n)
{
    // The cast applies before the division, so 396 / 5 gives 79.2 rather than 79.
    return (double) jumlah(angka, n) / n;
}

int main()
{
    int nilai[5] = {80, 75, 90, 65, 86};
    int hasil = jumlah(nilai, 5);
    cout << "Jumlah nilai: " << hasil << endl;
    cout << "Rata-rata: " << rataRata(nilai, 5) << endl;
    return 0;
}
