/*
 * Copies well-formed UTF-8 unchanged and substitutes the replacement character elsewhere, so the
 * result can be longer than the input.
 */
#include "system/Utf8Text.h"

#include <unicode/utf8.h>

#include <algorithm>

namespace sorvik {

std::string Utf8Text::repaired(std::string_view bytes)
{
    // Names and paths are nearly always ASCII: skip the decoder then.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // Moves i past one sequence, by at least one byte, and sets c negative if it is
        // ill-formed. The bytes 'a', 0xFF, 'b' thus become five bytes.
        U8_NEXT(data, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

} // namespace sorvik
