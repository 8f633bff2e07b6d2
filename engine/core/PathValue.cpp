/*
 * Turns bytes into text that is valid UTF-8 and marks it lossy when U+FFFD stands in it. fromBytes
 * walks the bytes, asks validSequence how long the next character is, and copies it or puts U+FFFD
 * in its place.
 */
#include "engine/core/PathValue.h"

namespace sorvik::engine {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one (overlong forms,
// surrogates and values above U+10FFFF included).
std::size_t validSequence(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong three and four byte forms can pass the lead byte ranges and are caught here: E0 80
    // 80 gives cp 0, below 0x800. Two byte ones are already ruled out by starting at C2.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

PathValue PathValue::fromBytes(std::string_view bytes)
{
    PathValue v;
    v.display.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = validSequence(bytes, i);
        if (n == 0) {
            v.display += "\xEF\xBF\xBD";
            v.lossy = true;
            // One byte at a time, so nothing valid after a bad byte is skipped: "a", E2, 82, "b"
            // shows as "a", two U+FFFD, "b".
            ++i;
        } else {
            v.display.append(bytes.substr(i, n));
            v.lossy = v.lossy || bytes.substr(i, n) == "\xEF\xBF\xBD";
            i += n;
        }
    }
    return v;
}

Json PathValue::toJson() const
{
    return Json::object({{"display", display}, {"lossy", lossy}});
}

} // namespace sorvik::engine
