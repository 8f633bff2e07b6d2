/*
 * Judges and rewrites path bytes as UTF-8 text. One decoder, sequenceLength, drives both the
 * validity test and the replacing display form, so the two agree on what counts as a bad sequence.
 */
#include "engine/PathText.h"

#include "engine/PathValue.h"

namespace sorvik::engine {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // from reading past it.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
        return 0;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

bool PathText::isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = sequenceLength(bytes, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string PathText::display(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = sequenceLength(bytes, i);
        if (len == 0) {
            out += kReplacement;
            // Steps one byte only, so E2 82 41 becomes two replacement characters followed by "A".
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

Json PathText::json(std::string_view bytes)
{
    return pathJson(bytes);
}

bool PathText::looksLossy(std::string_view text)
{
    // A genuine U+FFFD in valid text counts too, as it can't be told from a replaced byte.
    return !isValidUtf8(text) || text.find(kReplacement) != std::string_view::npos;
}

std::string PathText::normalizedAbsolute(std::string_view text)
{
    // An empty result means the text was refused. One trailing slash is dropped, so "/a/" gives
    // "/a", while "/a//" still ends in an empty part and fails below.
    if (text.empty() || text.front() != '/' || text.find('\0') != std::string_view::npos)
        return {};
    if (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    if (text == "/")
        return "/";
    std::size_t start = 1;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        start = end + 1;
    }
    return std::string(text);
}

// Counts the bytes that start a character before the given offset: for "é/a" and offset 3 that is
// 2, since the second byte of "é" is a continuation.
std::size_t PathText::scalarsBefore(std::string_view text, std::size_t bytes)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace sorvik::engine
