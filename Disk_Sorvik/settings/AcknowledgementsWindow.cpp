/*
 * Turns Markdown resources into styled text in a read-only browser and keeps the window's frame
 * between showings. rebuild() calls render(), which parses each file into blocks and hands them to
 * appendBlock(); that opens a paragraph and inserts the text with the font and format helpers
 * above it. One cursor runs through all the files, so each block lands after the last. Colours are
 * fixed in the text as it is inserted, so a palette change has to run the whole path again.
 */
#include "Disk_Sorvik/settings/AcknowledgementsWindow.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/InlineSpan.h"

#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kInsetX = 24;
constexpr int kInsetY = 20;

// Each piece of text is inserted with a font and a colour of its own, so it does not take on the
// style of the run before it.
QTextCharFormat format(const QFont &font, const QColor &color)
{
    QTextCharFormat chars;
    chars.setFont(font);
    chars.setForeground(color);
    return chars;
}

QFont body()
{
    return Typography::font(TextStyle::body);
}

QFont strong()
{
    QFont font = body();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont code()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Typography::pixelSize(TextStyle::subheadline));
    return font;
}

QFont heading(int level)
{
    QFont font = body();
    if (level == 1) {
        font.setPixelSize(Typography::pixelSize(TextStyle::title2));
        font.setWeight(QFont::DemiBold);
    } else if (level == 2) {
        font.setWeight(QFont::DemiBold);
    } else {
        font.setPixelSize(Typography::pixelSize(TextStyle::subheadline));
        font.setWeight(QFont::Medium);
    }
    return font;
}

// The spans of one line: code spans in the code font, the rest in the body font.
void insertInline(QTextCursor &cursor, const std::string &line, const QColor &ink)
{
    for (const InlineSpan &span : InlineSpan::parse(line))
        cursor.insertText(qtText(span.text), format(span.isCode ? code() : body(), ink));
}

// A paragraph begins with the given spacing; the first one of the text never gets space above it.
void beginParagraph(QTextCursor &cursor, qreal before, qreal after)
{
    QTextBlockFormat block;
    block.setTopMargin(cursor.document()->isEmpty() ? 0 : before);
    block.setBottomMargin(after);
    // An empty QTextDocument still holds one block, of length 1 for its separator. The first
    // paragraph reuses that block; inserting another would leave a blank line at the top.
    if (cursor.document()->isEmpty() && cursor.block().length() <= 1)
        cursor.setBlockFormat(block);
    else
        cursor.insertBlock(block, format(body(), QColor()));
}

// A table row becomes a line of running text: the first cell in strong, each later one labelled
// with its header. Header Name, Version, License with row Foo, 1.2, MIT reads "Foo — Version: 1.2;
// License: MIT".
void insertRow(QTextCursor &cursor, const std::vector<std::string> &header, const std::vector<std::string> &row,
               const QColor &ink)
{
    cursor.insertText(qtText(row.empty() ? std::string() : row.front()), format(strong(), ink));
    // Cells beyond the header have no label and are left out, and a short row simply ends early.
    // An empty row skips the loop and leaves an empty line.
    for (std::size_t i = 1; i < row.size() && i < header.size(); ++i) {
        const std::string prefix = (i == 1 ? " \u2014 " : "; ") + header[i] + ": ";
        cursor.insertText(qtText(prefix), format(body(), ink));
        insertInline(cursor, row[i], ink);
    }
}

} // namespace

const QStringList &AcknowledgementsWindow::resources()
{
    static const QStringList files { QStringLiteral(":/sorvik/acknowledgements/Acknowledgements.md"),
                                     QStringLiteral(":/sorvik/acknowledgements/EngineAcknowledgements.md") };
    return files;
}

AcknowledgementsWindow::AcknowledgementsWindow(QByteArray savedFrame, std::function<void(const QByteArray &)> saveFrame,
                                               QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser)
    , m_saveFrame(std::move(saveFrame))
{
    setObjectName(QStringLiteral("acknowledgementsWindow"));
    setWindowTitle(tr("Acknowledgements"));
    setMinimumSize(kMinimumSize);
    resize(kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser->setReadOnly(true);
    // Otherwise a clicked link would make the browser load its target in place of the credits.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_browser);
    rebuild();
    // No saved frame, or one that restoreGeometry() rejects, puts the window in the middle of the
    // screen's free area. With 1920 by 1080 free at 0,0 and a 640 by 560 window, 959,539 minus
    // 319,279 gives 640,260.
    if (savedFrame.isEmpty() || !restoreGeometry(savedFrame)) {
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void AcknowledgementsWindow::render(QTextDocument &document, const QStringList &files, Look look)
{
    document.clear();
    document.setDefaultFont(body());
    QTextFrameFormat page = document.rootFrame()->frameFormat();
    page.setLeftMargin(kInsetX);
    page.setRightMargin(kInsetX);
    page.setTopMargin(kInsetY);
    page.setBottomMargin(kInsetY);
    document.rootFrame()->setFrameFormat(page);
    QTextCursor cursor(&document);
    for (const QString &file : files) {
        QFile markdown(file);
        // A missing or unreadable file is skipped; the other one still shows.
        if (!markdown.open(QIODevice::ReadOnly))
            continue;
        // The parser gets a view into these bytes, so they stay in a named variable that outlives
        // the loop.
        const QByteArray bytes = markdown.readAll();
        for (const MarkdownBlock &block : MarkdownBlock::parse(std::string_view(bytes.constData(), bytes.size())))
            appendBlock(cursor, block, look);
    }
}

void AcknowledgementsWindow::appendBlock(QTextCursor &cursor, const MarkdownBlock &block, Look look)
{
    const QColor ink = Theme::ink.resolve(look);
    const QColor secondary = Theme::inkSecondary.resolve(look);
    switch (block.kind) {
    case MarkdownBlock::Kind::Heading:
        beginParagraph(cursor, block.level == 1 ? 24 : 12, 4);
        cursor.insertText(qtText(block.text), format(heading(block.level), block.level <= 2 ? ink : secondary));
        return;
    case MarkdownBlock::Kind::Paragraph:
        beginParagraph(cursor, 0, 6);
        insertInline(cursor, block.text, ink);
        return;
    case MarkdownBlock::Kind::Table:
        for (const auto &row : block.rows) {
            beginParagraph(cursor, 0, 3);
            insertRow(cursor, block.header, row, ink);
        }
        // An empty line after the table.
        beginParagraph(cursor, 0, 3);
        return;
    case MarkdownBlock::Kind::Code:
        beginParagraph(cursor, 0, 6);
        // Code goes in as it stands, without the span parsing that paragraphs and table cells get.
        cursor.insertText(qtText(block.text), format(code(), secondary));
        return;
    }
}

void AcknowledgementsWindow::rebuild()
{
    // Read before render() clears the document, since the old position is lost with the old text.
    const int scroll = m_browser->verticalScrollBar() ? m_browser->verticalScrollBar()->value() : 0;
    render(*m_browser->document(), resources(), lookOf(this));
    // Inserting the text carried the browser's own cursor to its end; reading starts where it was.
    m_browser->moveCursor(QTextCursor::Start);
    m_browser->verticalScrollBar()->setValue(scroll);
}

void AcknowledgementsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text carries its colours: a new look draws it again.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void AcknowledgementsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closing the window hides it, so this one place saves the frame for both. The callback may be
    // empty, and calling an empty std::function would throw.
    if (m_saveFrame)
        m_saveFrame(saveGeometry());
}

} // namespace sorvik

#include "moc_AcknowledgementsWindow.cpp"
