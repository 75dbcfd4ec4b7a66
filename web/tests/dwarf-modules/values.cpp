// main's variables of the kinds a step reads past numbers, arrays and
// strings, as a first course writes them: structs (nested, in arrays,
// with a std::string, a base class, a static member, none at all), enums,
// std::vector, pointers to each kind of place and into blocks from new, a
// list's nodes, references and char pointers.  values.test.mjs reads them
// where main calls stop(), which gives it t's address.
#include <numeric>
#include <string>
#include <vector>

#ifdef __wasm__
__attribute__((import_module("deret"), import_name("stop"))) void stop(const void *first, const void *other);
#else
void stop(const void *, const void *) {}
#endif

struct Titik {
    int x;
    int y;
};

struct Garis {
    Titik awal;
    Titik akhir;
};

struct Mahasiswa {
    std::string nama;
    int umur;
    double nilai[3];
    char kode[6];
};

struct Simpul {
    int isi;
    Simpul *berikut;
};

struct Hewan {
    std::string nama;
};

struct Kucing : Hewan {
    int kaki;
};

struct Hitung {
    static int jumlah;
    int nilai;
};
int Hitung::jumlah = 3;

struct Kosong {};

enum Warna { MERAH, HIJAU, BIRU };
enum class Arah { UTARA = 1, SELATAN = 2, TIMUR = 4 };
enum Angka { SATU = 1, TIGA = 3 };

int main() {
    Titik t = {1, 2};
    Garis g = {{1, 2}, {6, 2}};
    Titik titik[2] = {{1, 2}, {3, 4}};
    Titik banyak[12] = {};
    Mahasiswa m = {"Budi", 20, {80.5, 90, 75.25}, "AB"};
    Kucing kucing;
    kucing.nama = "Tom";
    kucing.kaki = 4;
    Hitung hitung = {5};
    Kosong kosong;
    Warna w = HIJAU;
    Warna campur = static_cast<Warna>(3);
    Arah arah = Arah::TIMUR;
    Arah arah5 = static_cast<Arah>(5);
    Angka dua = static_cast<Angka>(2);
    std::vector<int> angka = {1, 2, 3};
    std::vector<std::string> kota = {"Bandung", "Medan"};
    std::vector<int> hampa;
    std::vector<Titik> jalur = {{0, 0}, {3, 4}};
    std::vector<int> nol(250);
    std::vector<int> deret(250);
    std::iota(deret.begin(), deret.end(), 0);
    int a[4] = {10, 20, 30, 40};
    int x = 5;
    int *px = &x;
    int *pa = &a[2];
    int *akhir = a + 4;
    int *py = &t.y;
    int *ptx = &titik[1].x;
    Titik *pt = &t;
    Titik *ptitik = titik;
    int *kosongp = nullptr;
    int **ppx = &px;
    int *pv = &angka[1];
    int *pvakhir = angka.data() + 3;
    int *pjy = &jalur[1].y;
    int *baru = new int[3]{7, 8, 9};
    int *tengah = baru + 1;
    Titik *tb = new Titik{5, 6};
    int *tby = &tb->y;
    Simpul *kepala = new Simpul{1, new Simpul{2, nullptr}};
    Simpul lokal = {3, kepala};
    std::string *ps = new std::string[2]{"satu", "dua"};
    int &r = x;
    int &ra = a[1];
    const Titik &rt = titik[1];
    int &rk = kepala->isi;
    const char *salam = "halo";
    char nama[8] = "Budi";
    char *pn = nama;
    char *pn2 = &nama[2];
    std::string kata = "sebuah kalimat yang panjang";
    const char *pk = kata.c_str() + 7;
    void *pvoid = &t;
    int *hilang = reinterpret_cast<int *>(0x7fff0);
    stop(&t, nullptr);
    return 0;
}
