// main's variables of the other kinds a type can be: each spelling of a
// pointer's and a reference's type, types in a namespace and in main,
// structs that point at themselves and at each other, types a step does
// not read (a bit field, a union, a member pointer, a function's, the
// library's other classes), and blocks from new of one and of many.
// values.test.mjs reads them where main calls stop(), which gives it x's
// address and the temporary's that rr refers to.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

__attribute__((import_module("deret"), import_name("stop"))) void stop(const void *first, const void *other);

namespace geo {
struct Titik {
    int x, y;
};
enum Warna { MERAH, HIJAU };
enum class Arah { UTARA, SELATAN };
}
struct Titik {
    int x;
    int y;
};
struct Ganda {
    Ganda *kiri;
    Ganda *kanan;
    int isi;
};
struct B;
struct A {
    B *b;
    int a;
};
struct B {
    A *a;
    int b;
};
struct Bit {
    unsigned satu : 1;
    unsigned dua : 3;
};
struct Maya {
    virtual ~Maya() {}
    int sisi;
};
struct Rujuk {
    int &r;
};
struct Tak;
union Gabung {
    int i;
    float f;
};
typedef struct {
    int a;
} Anon;
int fungsi(int) { return 0; }
int jumlah(int, ...) { return 0; }

int main() {
    int x = 4;
    int a[4] = {1, 2, 3, 4};
    struct Lokal {
        int z;
    } lokal = {9};
    geo::Titik gt = {1, 2};
    geo::Warna gw = geo::HIJAU;
    geo::Arah ga = geo::Arah::SELATAN;
    int *px = &x;
    int **ppx = &px;
    int (*pa)[4] = &a;
    int *ap[2] = {&x, nullptr};
    int (&ra)[4] = a;
    int *&rp = px;
    const int *pc = &x;
    int *const cp = &x;
    const char *const cc = "ya";
    volatile int v = 3;
    int Titik::*pm = &Titik::y;
    int (*pf)(int) = fungsi;
    int (*pj)(int, ...) = jumlah;
    Ganda g1 = {nullptr, nullptr, 1};
    Ganda g2 = {&g1, nullptr, 2};
    g1.kanan = &g2;
    A sa = {nullptr, 1};
    B sb = {&sa, 2};
    sa.b = &sb;
    Bit bit = {1, 5};
    Maya maya;
    maya.sisi = 3;
    Rujuk rujuk = {x};
    Tak *tak = nullptr;
    Gabung gabung;
    gabung.i = 7;
    Anon anon = {5};
    enum { KIRI, KANAN } sisi = KANAN;
    struct {
        int p;
    } tanpa = {3};
    std::vector<std::vector<int>> vv = {{1, 2}, {3}};
    std::vector<bool> vb = {true, false};
    std::map<int, int> peta = {{1, 2}};
    std::string kota[2] = {"Bandung", "Medan"};
    std::vector<Titik *> vp = {nullptr, &lokal.z == &x ? nullptr : new Titik{7, 8}};
    Titik *pt = new Titik[3]{{1, 2}, {3, 4}, {5, 6}};
    Titik *pt2 = pt + 2;
    Titik *pt3 = pt + 3;
    double *pd = new double(2.5);
    char *teks = new char[6]{'h', 'a', 'l', 'o', 0, 0};
    int &&rr = 8;
    stop(&x, &rr);
    return 0;
}
