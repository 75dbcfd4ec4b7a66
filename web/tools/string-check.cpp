// The check program of web/tools/string-layout.mjs: linked against the
// same C++ library as deret.wasm, it makes std::strings of every length
// from empty to past the short form's room, one grown from short to long
// and one emptied while long, and tells the checker where each lies, where
// its text is and how long it is.  Built with DERET_MISTOLD, it tells each
// text one byte longer than it is, as if its library kept strings
// otherwise: the check must fail on it.
#include <cstddef>
#include <string>

__attribute__((import_module("deret"), import_name("seen")))
void seen(const std::string *string, const char *text, std::size_t size);

int main()
{
    std::string grown;
    for (int length = 0; length <= 40; ++length) {
        std::string made(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
#ifdef DERET_MISTOLD
        seen(&made, made.data(), made.size() + 1);
#else
        seen(&made, made.data(), made.size());
#endif
        seen(&grown, grown.data(), grown.size());
        grown += static_cast<char>('A' + length % 26);
    }
    grown.clear();
    seen(&grown, grown.data(), grown.size());
    return 0;
}
