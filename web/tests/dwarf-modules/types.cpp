// The variables of the types a step can show, and one it cannot.
#include <string>

int main() {
    int i = 1;
    long l = 2;
    long long ll = 3;
    unsigned u = 4;
    short s = 5;
    char c = 'x';
    bool b = true;
    float f = 1.5f;
    double d = 2.5;
    int a[3] = {1, 2, 3};
    double m[2][2] = {};
    const int k = 7;
    std::string str = "hi";
    return 0;
}
