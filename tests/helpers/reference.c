/* The yardstick for deret's startup cost: a dynamically linked C program
 * that writes the same bytes with the same flush points, then reads one
 * character as deret does. */
#include <stdio.h>

int main(void)
{
    fputs("DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n", stdout);
    fflush(stdout);
    fputs("---------------------------------------------------\n", stdout);
    fflush(stdout);
    fputs("Dengan Loop while\n", stdout);
    fflush(stdout);
    int total = 0;
    for (int step = 1; step <= 10; ++step) {
        printf("%d ", total);
        total += step;
    }
    fputs("\n", stdout);
    fflush(stdout);
    fputs("Dengan Loop for\n", stdout);
    fflush(stdout);
    total = 0;
    for (int step = 0; step <= 9; ++step) {
        total += step;
        printf("%d ", total);
    }
    fflush(stdout);
    (void)getchar();
    return 0;
}
