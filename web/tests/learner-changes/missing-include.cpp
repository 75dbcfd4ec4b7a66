// deret's first lines, with <iostream> left out: a compiler must refuse it
int main()
{
    int total = 0;
    std::cout << "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT " << std::endl;
    return total;
}
