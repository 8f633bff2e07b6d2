/*
 * Turns Markdown into a flat list of blocks, reading line by line with one cursor, m_next.
 * readLine decides by how a trimmed line starts; code, comments and tables then move the cursor
 * past their own lines. Plain lines gather in m_paragraph until a blank line, another construct or
 * the end of the text flushes them, and that flush has to come before another block is added, or
 * the blocks would leave document order. The lines are views, so the source text must outlive the
 * Reader.
 */
#include "shared/text/MarkdownBlock.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sorvik {
namespace {

bool isSpace(UChar32 c)
{
    // A negative value is how the U8 macros report a malformed sequence; it counts as text and is
    // not trimmed.
    return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The last newline ends a line and does not start another: "a\nb\n" gives two lines, while
    // "a\n\n" keeps its one blank line.
    if (!text.empty() && text.back() == '\n')
        lines.pop_back();
    if (text.empty())
        lines.clear();
    return lines;
}

std::vector<std::string> tableCells(std::string_view line)
{
    std::vector<std::string> cells;
    std::string_view rest = trimMarkdownSpace(line);
    while (true) {
        const auto bar = rest.find('|');
        cells.emplace_back(trimMarkdownSpace(rest.substr(0, bar)));
        if (bar == std::string_view::npos)
            break;
        rest = rest.substr(bar + 1);
    }
    // The outer bars leave an empty cell at each end: "| a | b |" splits into "", "a", "b", "" and
    // keeps the middle two. A lone "|" leaves no cells, and readTable passes over it.
    if (!cells.empty() && cells.front().empty())
        cells.erase(cells.begin());
    if (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

bool isSeparatorRow(const std::vector<std::string> &cells)
{
    if (cells.empty())
        return false;
    for (const std::string &cell : cells) {
        if (cell.empty() || cell.find_first_not_of("-:") != std::string::npos)
            return false;
    }
    return true;
}

// Number of leading '#' when they open a heading (1 to 6 followed by a space), else 0.
int headingLevel(std::string_view trimmed)
{
    const auto hashes = trimmed.find_first_not_of('#');
    // The npos test has to come before trimmed[hashes]. "## Title" gives 2; "#Title" and a line of
    // nothing but "#" give 0 and stay paragraph text.
    if (hashes == 0 || hashes == std::string_view::npos || hashes > 6 || trimmed[hashes] != ' ')
        return 0;
    return static_cast<int>(hashes);
}

class Reader
{
public:
    explicit Reader(std::string_view markdown)
        : m_lines(splitLines(markdown))
    { }

    std::vector<MarkdownBlock> read()
    {
        while (m_next < m_lines.size())
            readLine(trimMarkdownSpace(m_lines[m_next++]));
        flush();
        // Moves the blocks out, so a Reader can be read only once.
        return std::move(m_blocks);
    }

private:
    void readLine(std::string_view trimmed)
    {
        if (startsWith(trimmed, "```"))
            return readCode();
        if (startsWith(trimmed, "<!--"))
            return skipComment(trimmed);
        if (startsWith(trimmed, "|"))
            return readTable();
        if (int level = headingLevel(trimmed)) {
            flush();
            // The level is also the number of '#' characters to cut off.
            m_blocks.push_back(MarkdownBlock::heading(level, std::string(trimMarkdownSpace(trimmed.substr(level)))));
            return;
        }
        if (trimmed.empty())
            return flush();
        m_paragraph.emplace_back(trimmed);
    }

    // Starts after the opening fence, whose line is dropped with any language name on it. Lines
    // are kept untrimmed, and a fence that is never closed runs to the end of the text.
    void readCode()
    {
        flush();
        std::string code;
        bool first = true;
        while (m_next < m_lines.size()) {
            std::string_view line = m_lines[m_next++];
            if (startsWith(trimMarkdownSpace(line), "```"))
                break;
            // A flag and not code.empty(), because a block that begins with a blank line would
            // otherwise lose that line's break.
            if (!first)
                code += '\n';
            code += line;
            first = false;
        }
        m_blocks.push_back(MarkdownBlock::code(std::move(code)));
    }

    void skipComment(std::string_view trimmed)
    {
        flush();
        std::string_view line = trimmed;
        // Drops whole lines, so text after "-->" on the closing line goes too; the search starts
        // on the opening line, so a one-line comment takes no further lines.
        while (line.find("-->") == std::string_view::npos && m_next < m_lines.size())
            line = m_lines[m_next++];
    }

    void readTable()
    {
        flush();
        std::vector<std::vector<std::string>> rows;
        // read() has already stepped past the first row; going back lets the loop treat it like
        // the others.
        --m_next;
        while (m_next < m_lines.size() && startsWith(trimMarkdownSpace(m_lines[m_next]), "|")) {
            auto cells = tableCells(m_lines[m_next++]);
            if (!cells.empty() && !isSeparatorRow(cells))
                rows.push_back(std::move(cells));
        }
        std::vector<std::string> header;
        // The first row that is no separator becomes the header, whether or not a separator
        // follows it.
        if (!rows.empty()) {
            header = std::move(rows.front());
            rows.erase(rows.begin());
        }
        m_blocks.push_back(MarkdownBlock::table(std::move(header), std::move(rows)));
    }

    void flush()
    {
        // Callers may flush at any time; with no lines gathered, no empty paragraph is added.
        if (m_paragraph.empty())
            return;
        std::string text;
        for (std::size_t i = 0; i < m_paragraph.size(); ++i)
            text += (i == 0 ? "" : " ") + m_paragraph[i];
        m_blocks.push_back(MarkdownBlock::paragraph(std::move(text)));
        m_paragraph.clear();
    }

    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
    std::vector<std::string> m_paragraph;
    std::vector<MarkdownBlock> m_blocks;
};

} // namespace

// Steps by whole characters, since a space such as U+00A0 takes several bytes in UTF-8. The result
// is a view into text, empty when there is nothing but spaces.
std::string_view trimMarkdownSpace(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Bounded by start, so the backward step cannot reach into what the first loop trimmed.
        U8_PREV(bytes, start, previous, c);
        if (!isSpace(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

MarkdownBlock MarkdownBlock::heading(int level, std::string text)
{
    MarkdownBlock block;
    block.kind = Kind::Heading;
    block.level = level;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::paragraph(std::string text)
{
    MarkdownBlock block;
    block.kind = Kind::Paragraph;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows)
{
    MarkdownBlock block;
    block.kind = Kind::Table;
    block.header = std::move(header);
    block.rows = std::move(rows);
    return block;
}

MarkdownBlock MarkdownBlock::code(std::string text)
{
    MarkdownBlock block;
    block.kind = Kind::Code;
    block.text = std::move(text);
    return block;
}

std::vector<MarkdownBlock> MarkdownBlock::parse(std::string_view markdown)
{
    return Reader(markdown).read();
}

} // namespace sorvik
