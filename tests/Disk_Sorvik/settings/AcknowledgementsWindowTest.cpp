// The acknowledgements: the two shipped files drawn as styled text, and the rules of the small renderer.

#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/settings/AcknowledgementsWindow.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Renders one Markdown text into a document. A path that was never written is passed ahead of the
// real file and has to be skipped without leaving a block, or every block number in the tests
// would shift.
struct Rendered
{
    explicit Rendered(const std::string &markdown)
    {
        test::ensureQtApplication<QApplication>();
        const QString file = QString::fromStdString(folder.write("text.md", markdown).string());
        AcknowledgementsWindow::render(document, { QString::fromStdString((folder / "missing.md").string()), file },
                                       Look::light);
    }
    QTextBlock block(int n) const { return document.findBlockByNumber(n); }

    test::TempDir folder;
    QTextDocument document;
};

// Finds the character format at an offset within a block. Fragment positions count from the start
// of the document, so the block's own position is taken off first. An offset past the text gives a
// default format.
QTextCharFormat formatAt(const QTextBlock &block, int position)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().position() - block.position() <= position &&
            position < it.fragment().position() - block.position() + it.fragment().length())
            return it.fragment().charFormat();
    return {};
}

} // namespace

TEST(AcknowledgementsWindow, HeadingsParagraphsAndCode)
{
    // Blank lines and the fence markers make no blocks of their own, so this text gives blocks 0
    // to 3.
    Rendered text("# Title\n\nUses `libfoo` here.\n\n### Small\n\n```\nfenced code\n```\n");
    ASSERT_EQ(text.block(0).text(), "Title");
    EXPECT_EQ(text.block(0).blockFormat().topMargin(), 0); // nothing above the first heading
    EXPECT_EQ(formatAt(text.block(0), 0).font().pixelSize(), 17);
    EXPECT_EQ(text.block(1).text(), "Uses libfoo here.");
    // In "Uses libfoo here." offset 5 is the "l" of libfoo and offset 0 is body text, so code must
    // use another font family.
    EXPECT_NE(formatAt(text.block(1), 5).font().family(), formatAt(text.block(1), 0).font().family());
    EXPECT_EQ(text.block(2).text(), "Small");
    EXPECT_EQ(text.block(2).blockFormat().topMargin(), 12);
    EXPECT_LT(formatAt(text.block(2), 0).font().pixelSize(), formatAt(text.block(1), 0).font().pixelSize());
    EXPECT_EQ(formatAt(text.block(2), 0).foreground().color(), Theme::inkSecondary.resolve(Look::light));
    EXPECT_EQ(text.block(3).text(), "fenced code");
}

TEST(AcknowledgementsWindow, TableRowsReadAsOneLineEach)
{
    Rendered text("## Parts\n\n| A | B | C |\n| --- | --- | --- |\n| x | y | `z` |\n| p | q | r | s |\n| solo |\n\n"
                  "# Next\n");
    // The first cell leads the line without its header; each later cell follows as "header:
    // value". The separator row is dropped and so are the backticks.
    EXPECT_EQ(text.block(1).text(), "x \u2014 B: y; C: z");
    EXPECT_EQ(formatAt(text.block(1), 0).font().weight(), QFont::DemiBold);
    // Offset 2 is the dash after "x ", where the bold of the first cell must have ended.
    EXPECT_EQ(formatAt(text.block(1), 2).font().weight(), QFont::Normal);
    EXPECT_EQ(text.block(2).text(), "p \u2014 B: q; C: r"); // a cell past the header is left out
    // A row with a single cell gets no dash and no empty "B:" or "C:".
    EXPECT_EQ(text.block(3).text(), "solo");
    EXPECT_EQ(text.block(4).text(), ""); // the blank line after the table
    EXPECT_EQ(text.block(5).text(), "Next");
    // A top-level heading further down gets space above it, unlike one that opens the document.
    EXPECT_EQ(text.block(5).blockFormat().topMargin(), 24);
}

TEST(AcknowledgementsWindow, ShipsTheCreditsOfEveryComponent)
{
    test::ensureQtApplication<QApplication>();
    AcknowledgementsWindow window;
    EXPECT_EQ(window.windowTitle(), "Acknowledgements");
    EXPECT_EQ(window.size(), AcknowledgementsWindow::kSize);
    EXPECT_EQ(window.minimumSize(), AcknowledgementsWindow::kMinimumSize);
    EXPECT_TRUE(window.browser()->isReadOnly());
    // Plain text is searched, so a name is found whether it sits in a heading, a table line or
    // code.
    const QString text = window.browser()->toPlainText();
    for (const char *component : { "Qt 6", "ICU", "nlohmann/json", "OpenSSL", "Inter", "xxHash" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(component))) << component;
}
