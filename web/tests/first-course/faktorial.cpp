#include <iostream>
using namespace std;

// n! = n * (n - 1)!, dan 0! = 1! = 1
int faktorial(int n)
{
    if (n <= 1) {
        return 1;
    }
    return n * faktorial(n - 1);
}

// 1 + 2 + ... + n, dengan satu return saja
int jumlahDeret(int n)
{
    return n == 0 ? 0 : n + jumlahDeret(n - 1);
}

int main()
{
    int n = 4;
    int hasil = faktorial(n);
    cout << n << "! = " << hasil << endl;
    cout << "1 + 2 + 3 = " << jumlahDeret(3) << endl;
    return 0;
}
