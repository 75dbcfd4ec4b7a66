// The check program of web/tools/stdout-layout.mjs: linked against the
// same C and C++ libraries as deret.wasm, and with stdout exported as it
// is, it writes through std::cout, and after each write tells the checker
// what it wrote since the last flush and how many bytes the C library says
// stdout holds (__fpending).  Built with DERET_UNBUFFERED, stdout holds
// nothing, as a C library that wrote at once would; with DERET_MISTOLD,
// the program tells of other bytes than it wrote, as if its C library kept
// them otherwise than written: the check must fail on both.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdio_ext.h>

__attribute__((import_module("deret"), import_name("held")))
void held(const char *written, std::size_t length, std::size_t pending);

namespace {
void tell(const char *written)
{
    held(written, std::strlen(written), __fpending(stdout));
}
}  // namespace

int main()
{
#ifdef DERET_UNBUFFERED
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
#endif
    std::cout << "deret";
#ifdef DERET_MISTOLD
    tell("derez");
#else
    tell("deret");
#endif
    std::cout << std::flush;
    tell("");
    std::cout << 0 << " " << 1 << " " << 3 << " ";
    tell("0 1 3 ");
    std::cout << "and, \"so\" on";
    tell("0 1 3 and, \"so\" on");
    return 0;
}
