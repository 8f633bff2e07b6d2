/*
 * Walks UTF-8 text one character at a time and writes the hidden ones as escapes. Both public
 * functions use the same test, so they agree on which texts change.
 */
#include "shared/text/VisibleText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace sorvik {
namespace {

bool hidden(UChar32 c)
{
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
        return true;
    return c == 0x2028 || c == 0x2029 || u_charType(c) == U_FORMAT_CHAR;
}

// Passes visit the code point, negative for malformed input, and the bytes it came from; visit
// returns false to end the walk.
template<typename Visit> void eachCharacter(std::string_view text, Visit visit)
{
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (!visit(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))))
            return;
    }
}

} // namespace

std::string VisibleText::escaped(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // The longest escape, \U with eight digits, takes 10 characters and the terminating null.
    char code[16];
    eachCharacter(utf8, [&](UChar32 c, std::string_view bytes) {
        if (c < 0 || !hidden(c))
            out += bytes; // a byte that is not UTF-8 stays as it was: the caller decides how to show it
        else if (c < 0x80)
            out.append(code, static_cast<std::size_t>(std::snprintf(code, sizeof code, "\\x%02x", c)));
        else if (c <= 0xffff)
            out.append(code, static_cast<std::size_t>(std::snprintf(code, sizeof code, "\\u%04x", c)));
        else
            out.append(code, static_cast<std::size_t>(std::snprintf(code, sizeof code, "\\U%08x", c)));
        return true;
    });
    return out;
}

bool VisibleText::needsEscaping(std::string_view utf8)
{
    bool found = false;
    eachCharacter(utf8, [&](UChar32 c, std::string_view) {
        found = c >= 0 && hidden(c);
        // Stops at the first hidden character.
        return !found;
    });
    return found;
}

} // namespace sorvik
