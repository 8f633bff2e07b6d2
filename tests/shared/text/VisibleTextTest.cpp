#include "shared/text/VisibleText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

// Every character that moves, hides or reorders text is shown as an escape, so that a name never reads
// as another: a right-to-left override makes "fdp.tmp" read "pmt.pdf".
TEST(VisibleText, HiddenCharactersAreShownEscaped)
{
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        { "plain name.txt", "plain name.txt" },
        { "caf\u00e9 \u65e5\u672c \U0001F600", "caf\u00e9 \u65e5\u672c \U0001F600" },
        { "\x1b[2K\rline", "\\x1b[2K\\x0dline" },
        { "del\x7f", "del\\x7f" },
        { "c1\u0085\u009b", "c1\\u0085\\u009b" },
        { "\u202Efdp.tmp", "\\u202efdp.tmp" },
        { "\u202A\u202B\u202C\u202D", "\\u202a\\u202b\\u202c\\u202d" },
        { "\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069" },
        { "\u200E\u200F\u061C", "\\u200e\\u200f\\u061c" },
        { "zero\u200Bwidth\u200D\uFEFF", "zero\\u200bwidth\\u200d\\ufeff" },
        { "line\u2028para\u2029", "line\\u2028para\\u2029" },
        { "tag\U000E0041", "tag\\U000e0041" },
        { "bad\xff\xfe bytes", "bad\xff\xfe bytes" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VisibleText::escaped(c.text), c.shown);
        EXPECT_EQ(VisibleText::needsEscaping(c.text), std::string(c.text) != c.shown);
    }
}

// The texts made to show paths in the views escape them too; the raw name stays for acting on it.
TEST(VisibleText, PathTextsForShowingAreEscaped)
{
    const std::string home = "/home/ann";
    const std::string path = "/home/ann/\u202Egpj.exe/\u202Efdp.tmp";
    EXPECT_EQ(PathText::tilde(path, home), "~/\\u202egpj.exe/\\u202efdp.tmp");
    EXPECT_EQ(PathText::shownName(path), "\\u202efdp.tmp");
    EXPECT_EQ(Format::location(path, home), "~/\\u202egpj.exe");
    EXPECT_EQ(PathText::lastComponent(path), "\u202Efdp.tmp");
}

} // namespace
} // namespace sorvik
