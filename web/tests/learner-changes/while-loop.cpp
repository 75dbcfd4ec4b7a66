// deret: prints the running sums of 0 to 9 twice, once from a loop tested
// after its body and once from a counted loop, then waits for one character
// on standard input before it exits.
#if !defined(_WIN32) && !defined(__wasi__)
#include <csignal>  // WebAssembly (WASI) has no signals: a write there just fails
#endif
#include <iostream>

int main()
{
#if defined(SIGPIPE) && !defined(_WIN32)
    // A reader that has gone away must make our writes fail quietly, as they
    // do on Windows, instead of killing the process: the status stays 0.
    // (Windows has no such signal, and its runtime rejects the number.)
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif

    int step = 0;
    int total = 0;

    std::cout << "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT " << std::endl;
    std::cout << "---------------------------------------------------" << std::endl;
    std::cout << "Dengan Loop while" << std::endl;

    // The total is written before it grows, so 55 is never shown.
    int done = 0;
    while (done != 10) {
        std::cout << total << " ";
        ++step;
        total += step;
        ++done;
    }
    std::cout << std::endl;

    step = 0;
    total = 0;
    std::cout << "Dengan Loop for" << std::endl;
    for (int index = 0; index <= 9; ++index) {
        total += step;
        std::cout << total << " ";
        ++step;
    }

    // No line end above: every operation on std::cin flushes std::cout first,
    // so the last line shows while we wait. sync() drops anything buffered
    // but undelivered; it neither blocks nor consumes a character itself.
    std::cin.clear();
    std::cin.sync();
    std::cin.get();
    return 0;
}
