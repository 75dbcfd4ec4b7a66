// main's variables of every type a step shows as gdb prints it: integers
// of each size and signedness at their limits, chars gdb escapes, bool,
// floats whose shortest form differs from their digits, arrays with and
// without runs gdb folds, arrays of char, std::string in both of libc++'s
// forms; and long double, which a step does not read.
#include <iostream>
#include <string>

int main()
{
    int i = -2147483647 - 1;
    long l = 2147483647;
    long long ll = -9223372036854775807LL - 1;
    unsigned u = 4294967295u;
    short s = -32768;
    unsigned short us = 65535;
    unsigned long long ull = 18446744073709551615ULL;
    char c = 'a';
    signed char sc = -61;
    unsigned char uc = 200;
    bool b = true;
    float f = 0.1f;
    double d = 0.1;
    int a[3] = {1, 2, 3};
    int zeros[16] = {};
    int runs[14] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    int ten[11] = {1};    // ten zeros: listed
    int eleven[12] = {1}; // eleven: folded
    double grid[2][3] = {{0.5, -1, 1e100}, {}};
    char word[8] = "deret";
    char label[16] = "ab";
    long double ld = 0.5;
    std::string name = "hi";
    std::string text = "a \"quoted\" line\tthat is longer than eleven";
    for (int n = 0; n != 3; ++n) {
        i += n;
        c = "\n\\'"[n];
        b = !b;
        f *= 3;
        d /= 3;
        a[n] = -a[n];
        zeros[n + 5] = n;
        name += "xxxx";
        word[n] = 'A' + n;
        text.clear();
    }
    c = 0;
    f = -f / (f - f);
    name = "";
    std::cout << i << l << ll << u << s << us << ull << +c << +sc << +uc << b << f << d << a[0] << zeros[0] << runs[0]
              << ten[0] << eleven[0] << grid[0][0] << word << label << name << text << std::endl;
    std::cin.get(); // waits, as deret does, so that its page can step it
    return 0;
}
