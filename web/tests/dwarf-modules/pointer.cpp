// Exits with 0, the value of i read through its address.
int main() {
    int i = 0;
    int *p = &i;
    return *p;
}
