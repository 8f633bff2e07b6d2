/*
 * Checks that Markdown text is split into paragraphs, headings, tables and code blocks, and that a
 * line of text is split into plain and code spans. Both tests compare whole result lists, so an
 * extra, missing or reordered piece fails too.
 */
#include "shared/text/MarkdownBlock.h"
#include "shared/text/InlineSpan.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

using Blocks = std::vector<MarkdownBlock>;

struct Case
{
    // Printed when a comparison fails, to tell which row it was.
    const char *name;
    std::string markdown;
    Blocks blocks;
};

TEST(MarkdownBlockTest, ParsesBlocks)
{
    // Lines of a paragraph are trimmed and joined by one space. A table's first row is its header;
    // the separator row is dropped, and rows are neither padded nor cut to the header's width. An
    // unclosed fence takes the rest of the text as code, while an unclosed comment hides it. A
    // heading needs one to six hashes followed by a space.
    const Case cases[] = {
        { "empty", "", {} },
        { "one line feed", "\n", {} },
        { "two paragraphs",
          "First.\n\nSecond.\n",
          { MarkdownBlock::paragraph("First."), MarkdownBlock::paragraph("Second.") } },
        { "lines joined", "one\n  two\t\nthree", { MarkdownBlock::paragraph("one two three") } },
        { "table",
          "| Name | Licence |\n|:---|---:|\n| a | MIT |\n| b | BSD |\n",
          { MarkdownBlock::table({ "Name", "Licence" }, { { "a", "MIT" }, { "b", "BSD" } }) } },
        { "empty middle cell", "| a |  | c |", { MarkdownBlock::table({ "a", "", "c" }, {}) } },
        { "separator only", "|---|---|", { MarkdownBlock::table({}, {}) } },
        { "ragged rows pass unchanged",
          "| h |\n| 1 | 2 |\ntext after",
          { MarkdownBlock::table({ "h" }, { { "1", "2" } }), MarkdownBlock::paragraph("text after") } },
        { "unclosed fence",
          "intro\n```sh\n  indented\nlast",
          { MarkdownBlock::paragraph("intro"), MarkdownBlock::code("  indented\nlast") } },
        { "empty fence", "```\n```\nafter", { MarkdownBlock::code(""), MarkdownBlock::paragraph("after") } },
        { "one-line comment", "a\n<!-- note -->\nb", { MarkdownBlock::paragraph("a"), MarkdownBlock::paragraph("b") } },
        { "multi-line comment", "<!-- start\nhidden\nend -->\nshown", { MarkdownBlock::paragraph("shown") } },
        { "unclosed comment", "a\n<!-- open\nhidden", { MarkdownBlock::paragraph("a") } },
        { "level 3 heading", "### Setup", { MarkdownBlock::heading(3, "Setup") } },
        { "seven hashes", "####### Word", { MarkdownBlock::paragraph("####### Word") } },
        { "hash before word", "#Word", { MarkdownBlock::paragraph("#Word") } },
        { "closing hashes stay",
          "  ## Title ##  \ntext",
          { MarkdownBlock::heading(2, "Title ##"), MarkdownBlock::paragraph("text") } },
        { "heading ends paragraph",
          "para\n# H\nmore",
          { MarkdownBlock::paragraph("para"), MarkdownBlock::heading(1, "H"), MarkdownBlock::paragraph("more") } },
        // U+00A0 and U+3000 are space separators; a carriage return is not.
        { "unicode spaces trimmed", "\u00A0word\u3000\n", { MarkdownBlock::paragraph("word") } },
        { "carriage return kept", "a\r\nb\r\n", { MarkdownBlock::paragraph("a\r b\r") } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownBlock::parse(c.markdown), c.blocks) << c.name;
}

TEST(MarkdownBlockTest, InlineSpansSplitAtBacktickPairs)
{
    // The flag marks code. A backtick without a partner stays in the plain text, so " `z" is one
    // span with its leading space, and empty spans are left out, which is why "``" gives none.
    const std::pair<const char *, std::vector<InlineSpan>> cases[] = {
        { "a `b` c", { { "a ", false }, { "b", true }, { " c", false } } },
        { "a `b", { { "a `b", false } } },
        { "``", {} },
        { "", {} },
        { "`x` and `y` `z", { { "x", true }, { " and ", false }, { "y", true }, { " `z", false } } },
    };
    for (const auto &[text, spans] : cases)
        EXPECT_EQ(InlineSpan::parse(text), spans) << text;
}

} // namespace
