/*
 * Moves points in place, then measures a line's horizontal extent and reads coordinates back
 * through pointers.
 */
#include <iostream>
using namespace std;

struct Titik {
    int x, y;
    void geser(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
};

struct Garis {
    Titik awal, akhir;
};

int panjangDatar(Garis g)
{
    // Signed, so negative when akhir lies left of awal; here 8 - 2 = 6.
    return g.akhir.x - g.awal.x;
}

int main()
{
    Titik titik[3] = {{1, 2}, {3, 4}, {5, 6}};
    for (int i = 0; i < 3; i++) {
        titik[i].geser(1, 1);
    }
    // Copies titik[0], already moved to (2, 3); later changes to garis leave the array alone.
    Garis garis = {titik[0], {6, 2}};
    garis.akhir.geser(2, 0);
    Titik *p = &titik[1];
    int *py = &garis.awal.y;
    cout << "Panjang datar: " << panjangDatar(garis) << endl;
    cout << "Titik kedua: (" << p->x << ", " << p->y << "), y awal " << *py << endl;
    return 0;
}
