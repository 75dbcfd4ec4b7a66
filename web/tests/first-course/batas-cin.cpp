/*
 * Reads a count, then that many integers from standard input, and prints their sum, which stays 0
 * for a count below 1.
 */
#include <iostream>
using namespace std;

int main()
{
    int n = 0;
    cout << "Masukkan banyak bilangan: ";
    cin >> n;
    int jumlah = 0;
    for (int i = 1; i <= n; i++) {
        int bilangan = 0;
        cout << "Bilangan ke-" << i << ": ";
        cin >> bilangan;
        jumlah += bilangan;
    }
    cout << "Jumlahnya " << jumlah << endl;
    return 0;
}
