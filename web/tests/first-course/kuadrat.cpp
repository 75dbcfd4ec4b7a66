/*
 * Adds up the squares of 1 to 3, printing each one as it goes.
 */
#include <iostream>
using namespace std;

// Menghitung kuadrat sebuah bilangan
int kuadrat(int bilangan)
{
    int hasil = bilangan * bilangan;
    return hasil;
}

int main()
{
    int total = 0;
    for (int i = 1; i <= 3; i++) {
        // total goes 1, 5, 14.
        total = total + kuadrat(i);
        cout << "Kuadrat dari " << i << " adalah " << kuadrat(i) << endl;
    }
    cout << "Jumlah kuadrat: " << total << endl;
    return 0;
}
