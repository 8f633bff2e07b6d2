/*
 * Turns path bytes into what the engine sends, through PathValue, and decides which path texts
 * coming back may be acted on. It keeps no state.
 */
#include "engine/core/PathText.h"

#include "engine/core/PathValue.h"

namespace sorvik::engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

bool PathText::isValidUtf8(std::string_view bytes)
{
    return !PathValue::fromBytes(bytes).lossy;
}

std::string PathText::display(std::string_view bytes)
{
    return PathValue::fromBytes(bytes).display;
}

Json PathText::json(std::string_view bytes)
{
    return pathJson(bytes);
}

bool PathText::looksLossy(std::string_view text)
{
    return !isValidUtf8(text) || text.find(kReplacement) != std::string_view::npos;
}

std::string PathText::normalizedAbsolute(std::string_view text)
{
    if (text.empty() || text.front() != '/' || text.find('\0') != std::string_view::npos)
        return {};
    if (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    if (text == "/")
        return "/";
    std::size_t start = 1;
    // The bound takes in text.size() so that an empty last part is still seen: "/a//" loses one
    // slash above, then the part after the slash that is left is empty and the path is refused.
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

std::size_t PathText::scalarsBefore(std::string_view text, std::size_t bytes)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so "é", two bytes long, adds one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace sorvik::engine
