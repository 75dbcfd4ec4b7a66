/*
 * Sums a vector of squares, then builds a greeting and prints one line for each city.
 */
#include <iostream>
#include <string>
#include <vector>
using namespace std;

// Menjumlahkan semua isi vector
int jumlahIsi(const vector<int> &data)
{
    int total = 0;
    // size() is unsigned, so i is converted for the comparison; it starts at 0 and only grows.
    for (int i = 0; i < data.size(); i++) {
        total += data[i];
    }
    return total;
}

string sapa(string nama)
{
    // nama is a std::string, so + joins text here.
    return "Halo, " + nama + "!";
}

int main()
{
    vector<int> angka;
    for (int i = 1; i <= 4; i++) {
        // Stores 1, 4, 9 and 16, which sum to 30.
        angka.push_back(i * i);
    }
    cout << "Jumlah isi: " << jumlahIsi(angka) << endl;
    string nama = "Budi";
    nama += " Santoso";
    cout << sapa(nama) << endl;
    vector<string> kota;
    kota.push_back("Bandung");
    kota.push_back("Medan");
    for (int i = 0; i < kota.size(); i++) {
        cout << nama << " pernah ke " << kota[i] << endl;
    }
    return 0;
}
