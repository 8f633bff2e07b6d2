/*
 * Measures and shapes text by terminal columns instead of bytes, and builds aligned tables from
 * it. Text is decoded one code point at a time, and measuring and cutting take their widths from
 * the same rule, so a text cut to a limit also measures within it. A listing indents its rows and
 * hands them to the table, which pads the earlier cells and cuts the last one to the room left.
 */
#include "engine/core/TerminalText.h"

#include "engine/core/PathValue.h"
#include "shared/text/VisibleText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace sorvik::engine {

namespace {

std::size_t columnsOf(UChar32 c)
{
    const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

// The longest start of text that takes at most `columns`, in bytes.
std::size_t prefixFitting(std::string_view text, std::size_t columns)
{
    std::size_t used = 0;
    int32_t i = 0;
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        // U8_NEXT moves next past the character while i stays behind the last one accepted, so the
        // returned offset never splits a character. With 3 columns and "日本", the first takes 2,
        // the second would make 4, and the result is 3 bytes.
        int32_t next = i;
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        const std::size_t w = c < 0 ? 1 : columnsOf(c);
        if (used + w > columns)
            break;
        used += w;
        i = next;
    }
    return static_cast<std::size_t>(i);
}

// The longest end of text that takes at most `columns`, as the byte offset where it starts.
std::size_t suffixFitting(std::string_view text, std::size_t columns)
{
    std::size_t used = 0;
    auto i = static_cast<int32_t>(text.size());
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    while (i > 0) {
        int32_t previous = i;
        UChar32 c = 0;
        U8_PREV(s, 0, previous, c);
        const std::size_t w = c < 0 ? 1 : columnsOf(c);
        if (used + w > columns)
            break;
        used += w;
        i = previous;
    }
    return static_cast<std::size_t>(i);
}

std::string cutToFit(const std::string &text, std::size_t columns)
{
    if (TerminalText::columns(text) <= columns)
        return text;
    if (columns < 2)
        return text.substr(0, prefixFitting(text, columns));
    // One column is kept for "…" and the rest is halved, an odd column going to the tail: 10
    // columns give 4, the mark and 5. A wide character that does not fit its half is left out, so
    // the result can be narrower than asked.
    const std::size_t head = (columns - 1) / 2;
    const std::size_t tail = columns - 1 - head;
    return text.substr(0, prefixFitting(text, head)) + "…" + text.substr(suffixFitting(text, tail));
}

} // namespace

std::string TerminalText::listing(const std::string &heading, std::vector<std::vector<std::string>> rows,
                                  std::size_t width)
{
    if (rows.empty())
        return heading;
    for (auto &row : rows) {
        if (!row.empty())
            row.front() = "  " + row.front();
    }
    return heading + "\n" + table(rows, width);
}

std::string TerminalText::fit(const std::string &text, std::size_t width)
{
    return width == 0 ? text : cutToFit(text, width);
}

std::string TerminalText::escaped(std::string_view text)
{
    return VisibleText::escaped(text);
}

std::string TerminalText::path(std::string_view bytes)
{
    return escaped(PathValue::fromBytes(bytes).display);
}

std::string TerminalText::date(std::int64_t unixMs)
{
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm local {};
    if (!::localtime_r(&seconds, &local))
        return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::size_t TerminalText::columns(std::string_view text)
{
    std::size_t used = 0;
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        used += c < 0 ? 1 : columnsOf(c);
    }
    return used;
}

std::string TerminalText::table(const std::vector<std::vector<std::string>> &rows, std::size_t width)
{
    std::vector<std::size_t> widest;
    for (const auto &row : rows) {
        // A row's last cell is not measured, since it is never padded. Rows may have different
        // lengths, so widest grows as longer ones appear.
        for (std::size_t c = 0; c + 1 < row.size(); ++c) {
            widest.resize(std::max(widest.size(), c + 1), 0);
            widest[c] = std::max(widest[c], columns(row[c]));
        }
    }
    std::string out;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c + 1 == row.size()) {
                const std::size_t used = columns(line);
                // cutToFit is called directly because fit takes 0 as no limit, while here 0 means
                // that the earlier cells have used up the width and nothing of the last is shown.
                line += width == 0 ? row[c] : cutToFit(row[c], width > used ? width - used : 0);
                break;
            }
            // widest[c] is at least this cell's width, so the subtraction cannot wrap: a cell of 3
            // columns where the widest has 5 gets 4 spaces.
            line += row[c] + std::string(widest[c] - columns(row[c]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

} // namespace sorvik::engine
