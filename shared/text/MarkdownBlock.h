#pragma once
// A small Markdown reader for the texts shipped with the application (acknowledgements): headings,
// paragraphs, pipe tables and fenced code. Everything else stays literal paragraph text.

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct MarkdownBlock
{
    enum class Kind { Heading, Paragraph, Table, Code };

    Kind kind = Kind::Paragraph;
    int level = 0; // headings: 1 to 6
    std::string text; // heading, paragraph (lines joined by spaces), code
    std::vector<std::string> header; // tables
    std::vector<std::vector<std::string>> rows; // tables: body rows as they stand

    static MarkdownBlock heading(int level, std::string text);
    static MarkdownBlock paragraph(std::string text);
    static MarkdownBlock table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows);
    static MarkdownBlock code(std::string text);

    // The blocks of a whole text in document order; never fails.
    static std::vector<MarkdownBlock> parse(std::string_view markdown);

    bool operator==(const MarkdownBlock &) const = default;
};

// Trims spaces, tabs and the other Unicode space separators (not line breaks) from both ends.
std::string_view trimMarkdownSpace(std::string_view text);

} // namespace sorvik
