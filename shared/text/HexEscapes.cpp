/*
 * Turns \xHH escapes back into bytes in one left-to-right pass; bytes it has written are not read
 * again.
 */
#include "shared/text/HexEscapes.h"

#include <cctype>

namespace sorvik {

std::string unescapeHexBytes(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
            // With the loop's own ++i this passes all four characters of the escape.
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace sorvik
