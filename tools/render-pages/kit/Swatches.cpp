/*
 * Builds sample boards as widgets without a parent, each a grid that sets a sample beside or above
 * the text naming it. Colours take two routes: a Chip keeps its ThemeColor and resolves it
 * whenever it paints, while labels, tinted symbols and tick box backgrounds get a colour resolved
 * once, from the board's palette as it is during building. A board should therefore be built after
 * the wanted look is in force. Samples become children of their board through its layout, and
 * whoever asked for the board takes charge of it.
 */
#include "tools/render-pages/kit/Swatches.h"

#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace sorvik::render {
namespace {

// A colour chip resolved in the look it is drawn in, as every view resolves its colours.
class Chip : public QWidget
{
public:
    // Keeps the ThemeColor, with both its light and dark values, and not a resolved colour, so the
    // choice between them is left to paintEvent.
    Chip(ThemeColor color, QSize size)
        : m_color(color)
    {
        setFixedSize(size);
    }

protected:
    // Both the fill and the outline are resolved against this widget on each paint, so the chip
    // follows a look that changes after it was made.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
        painter.setBrush(m_color.resolve(this));
        // A one-pixel pen is centred on the path. Moving the edges in by half a pixel puts the
        // outline on whole pixels and keeps it inside the widget: a 40 x 22 chip is outlined from
        // 0.5 to 39.5 across and from 0.5 to 21.5 down.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    ThemeColor m_color;
};

// The label has no parent; the grid that takes it passes it on to the board.
QLabel *caption(const QString &text, TextStyle style = TextStyle::caption)
{
    auto *label = new QLabel(text);
    label->setFont(Typography::font(style));
    return label;
}

// Gives the light value first and the dark one second, whatever look is in force. Each is padded
// with zeros to six hexadecimal digits, so 0xEDBE00 and 0x00000F read "#EDBE00 / #00000F".
QString hex(ThemeColor color)
{
    return QStringLiteral("#%1 / #%2")
        .arg(color.light, 6, 16, QLatin1Char('0'))
        .arg(color.dark, 6, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("X"), QLatin1String("x"));
}

// Puts chip, name and hex values in three neighbouring columns of a new row, starting at column.
// Lines that should run across the whole board span three columns to match.
void addRow(QGridLayout *grid, const QString &name, ThemeColor color, int column = 0)
{
    // The row is read once, before anything is added: placing the chip makes the grid grow, so
    // asking again would put the name a row lower. An empty QGridLayout already counts one row, so
    // on a fresh board the first entry lands in row 1 and row 0 stays empty.
    const int row = grid->rowCount();
    grid->addWidget(new Chip(color, QSize(40, 22)), row, column);
    grid->addWidget(caption(name, TextStyle::callout), row, column + 1);
    grid->addWidget(caption(hex(color)), row, column + 2);
}

// One tick box as the style draws it in a list's cell: on a background, in the given state.
class TickBoxSample : public QWidget
{
public:
    // The state is handed in ready-made and not taken from the widget, so focus or selection can
    // be drawn without the sample really having either.
    TickBoxSample(QColor background, QStyle::State state)
        : m_background(background)
        , m_state(state)
    {
        setFixedSize(40, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        QStyleOptionViewItem option;
        // initFrom fills in the palette, font metrics and direction, but also the state and
        // rectangle of this widget. It has to run first, so that the two assignments below replace
        // those with the sample's own.
        option.initFrom(this);
        option.state = m_state;
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth);
        // Centres a square of the style's indicator width. With an indicator of 16 it starts at x
        // = (40 - 16) / 2 = 12 and y = (32 - 16) / 2 = 8.
        option.rect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &painter, this);
    }

private:
    QColor m_background;
    QStyle::State m_state;
};

} // namespace

// Shows the categories side by side, where neighbouring colours can be compared, and below them
// one row with hex values for each named colour. Hidden and other appear in both places.
QWidget *chartPaletteSwatches()
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(12);
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(2);
    for (const ThemeColor color : ChartPalette::categories)
        stripRow->addWidget(new Chip(color, QSize(30, 30)));
    // Sets the two special colours apart from the categories, which are only 2 pixels from each
    // other.
    stripRow->addSpacing(10);
    stripRow->addWidget(new Chip(ChartPalette::hidden, QSize(30, 30)));
    stripRow->addWidget(new Chip(ChartPalette::other, QSize(30, 30)));
    stripRow->addStretch(1);
    grid->addWidget(strip, 0, 0, 1, 3);
    // The range in this text is fixed, so a change to the number of categories needs a change
    // here. Rows 0 and 1 are now taken, which makes addRow continue from row 2.
    grid->addWidget(caption(QStringLiteral("categories 0–11, then hidden and other")), 1, 0, 1, 3);
    const std::pair<const char *, ThemeColor> named[] = {
        { "hidden", ChartPalette::hidden },     { "other", ChartPalette::other },
        { "grew", ChartPalette::grew },         { "shrank", ChartPalette::shrank },
        { "barGrew", ChartPalette::barGrew },   { "barShrank", ChartPalette::barShrank },
        { "lineGrew", ChartPalette::lineGrew }, { "lineShrank", ChartPalette::lineShrank },
    };
    for (const auto &[name, color] : named)
        addRow(grid, QLatin1String(name), color);
    return board;
}

// Lists the theme's colours through addRow, then the chip tones as text on their fill, then blue
// text straight on the board.
QWidget *themeSwatches()
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(12);
    const std::pair<const char *, ThemeColor> named[] = {
        { "BrandOrange", Theme::brandOrange },
        { "Canvas", Theme::canvas },
        { "CanvasRaised", Theme::canvasRaised },
        { "CanvasLine", Theme::canvasLine },
        { "TextBlue", Theme::textBlue },
        { "ink", Theme::ink },
        { "inkSecondary", Theme::inkSecondary },
        { "attention", Theme::attention },
        { "tileFill", Theme::tileFill },
        { "muted", Theme::muted },
        { "accent", Theme::accent },
    };
    for (const auto &[name, color] : named)
        addRow(grid, QLatin1String(name), color);

    const std::pair<const char *, ChipTone> tones[] = { { "neutral", ChipTone::neutral },
                                                        { "good", ChipTone::good },
                                                        { "warn", ChipTone::warn },
                                                        { "bad", ChipTone::bad } };
    for (const auto &[name, tone] : tones) {
        // The spaces around the name leave some fill visible on both sides of the text.
        auto *chip = caption(QStringLiteral(" %1 ").arg(QLatin1String(name)), TextStyle::caption);
        QPalette palette = chip->palette();
        // The board has no parent yet, so lookOf sees the palette it starts with. The result is a
        // plain colour that stays the same if the board's palette changes later.
        palette.setColor(QPalette::Window, Theme::chipFill(tone).resolve(lookOf(board->palette())));
        palette.setColor(QPalette::WindowText, Theme::chipText(tone).resolve(lookOf(board->palette())));
        chip->setPalette(palette);
        // A label leaves its background unpainted by default; without this the Window colour set
        // above would not show.
        chip->setAutoFillBackground(true);
        const int row = grid->rowCount();
        grid->addWidget(chip, row, 0);
        grid->addWidget(caption(QStringLiteral("chip text on chip fill"), TextStyle::callout), row, 1);
        // Text colour comes first and fill second, each as its light and dark pair, so four values
        // are listed for a tone.
        grid->addWidget(caption(hex(Theme::chipText(tone)) + QStringLiteral(" on ") + hex(Theme::chipFill(tone))), row,
                        2);
    }
    auto *blue = caption(QStringLiteral("TextBlue text on the canvas"), TextStyle::body);
    QPalette palette = blue->palette();
    palette.setColor(QPalette::WindowText, Theme::textBlue.resolve(lookOf(board->palette())));
    blue->setPalette(palette);
    grid->addWidget(blue, grid->rowCount(), 0, 1, 3);
    return board;
}

// Gives each entry of the icon table its own column: the icon at 32, the same symbol tinted with
// ink at 16, the symbol's name and its theme name.
QWidget *symbolSwatches()
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(16);
    int column = 0;
    const QColor ink = Theme::ink.resolve(lookOf(board->palette()));
    for (const Icons::Entry &entry : Icons::table()) {
        const QString symbol = QString::fromLatin1(entry.symbol.data(), qsizetype(entry.symbol.size()));
        auto *plain = new QLabel;
        // Sizes are in logical pixels and the ratio asks for enough real ones: 32 at a ratio of 2
        // needs a pixmap 64 pixels wide, which keeps the icon sharp in enlarged pictures.
        plain->setPixmap(Icons::icon(entry.symbol).pixmap(QSize(32, 32), board->devicePixelRatioF()));
        auto *tinted = new QLabel;
        tinted->setPixmap(Icons::tinted(entry.symbol, QSize(16, 16), ink, board->devicePixelRatioF()));
        grid->addWidget(plain, 0, column, Qt::AlignCenter);
        grid->addWidget(tinted, 1, column, Qt::AlignCenter);
        grid->addWidget(caption(symbol), 2, column, Qt::AlignCenter);
        grid->addWidget(caption(QString::fromLatin1(entry.themeName.data(), qsizetype(entry.themeName.size()))), 3,
                        column, Qt::AlignCenter);
        ++column;
    }
    return board;
}

// Draws each logo at 32 and at 16, one above the other, to show whether it still reads when small.
// The caption is the very identifier handed to AgentLogo.
QWidget *agentLogoSwatches()
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(18);
    const char *agents[] = { "claude", "codex", "cursor",   "gemini", "copilot", "kiro",
                             "cline",  "grok",  "windsurf", "warp",   "vscode" };
    int column = 0;
    for (const char *agent : agents) {
        grid->addWidget(new AgentLogo(QLatin1String(agent), 32), 0, column, Qt::AlignCenter);
        grid->addWidget(new AgentLogo(QLatin1String(agent), 16), 1, column, Qt::AlignCenter);
        grid->addWidget(caption(QLatin1String(agent)), 2, column, Qt::AlignCenter);
        ++column;
    }
    return board;
}

// Crosses four states with three backgrounds, twelve samples in all. Row 0 and column 0 hold the
// headings, which is why samples are placed at row + 1 and column + 1.
QWidget *tickBoxSwatches()
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(12);
    const Look look = lookOf(board->palette());
    // Having focus and having got it from the keyboard are separate flags in Qt. Both are set, so
    // a style that marks focus only for keyboard users draws its mark.
    const QStyle::State keyboard = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    const std::pair<const char *, QStyle::State> states[] = {
        { "empty", QStyle::State_Off },
        { "ticked", QStyle::State_On },
        { "empty, keyboard", QStyle::State_Off | keyboard },
        { "ticked, keyboard", QStyle::State_On | keyboard },
    };
    for (int column = 0; column < int(std::size(states)); ++column)
        grid->addWidget(caption(QLatin1String(states[column].first)), 0, column + 1);
    const std::pair<const char *, QColor> backgrounds[] = {
        { "canvas", Theme::canvas.resolve(look) },
        { "card", Theme::canvasRaised.resolve(look) },
        { "selected row", board->palette().color(QPalette::Highlight) },
    };
    // Row 2 below stands for the "selected row" entry by its position: if the backgrounds are
    // reordered or one is put before it, the test that adds State_Selected must move too.
    for (int row = 0; row < int(std::size(backgrounds)); ++row) {
        grid->addWidget(caption(QLatin1String(backgrounds[row].first)), row + 1, 0);
        for (int column = 0; column < int(std::size(states)); ++column)
            grid->addWidget(new TickBoxSample(backgrounds[row].second,
                                              QStyle::State_Enabled | QStyle::State_Active | states[column].second |
                                                  (row == 2 ? QStyle::State_Selected : QStyle::State_None)),
                            row + 1, column + 1);
    }
    return board;
}

// The cases cover a folder, an upper-case suffix, common suffixes, a name without a suffix and a
// desktop entry. Whether a path is a file is passed beside it, so the names need not exist on the
// machine.
QWidget *fileIconSwatches(const QString &desktopEntry)
{
    auto *board = new QWidget;
    auto *grid = new QGridLayout(board);
    grid->setHorizontalSpacing(18);
    const std::pair<QString, bool> paths[] = {
        { QStringLiteral("/home/me/Projects"), false }, { QStringLiteral("report.PDF"), true },
        { QStringLiteral("notes.txt"), true },          { QStringLiteral("photo.png"), true },
        { QStringLiteral("Makefile"), true },           { desktopEntry, true },
    };
    int column = 0;
    for (const auto &[path, isFile] : paths) {
        auto *icon = new QLabel;
        icon->setPixmap(fileIcon(path, isFile).pixmap(QSize(32, 32), board->devicePixelRatioF()));
        grid->addWidget(icon, 0, column, Qt::AlignCenter);
        // Shows only what follows the last slash of the key, so "a/b" is captioned "b"; a key
        // without a slash is shown whole.
        grid->addWidget(caption(fileIconKey(path, isFile).section(QLatin1Char('/'), -1)), 1, column, Qt::AlignCenter);
        ++column;
    }
    return board;
}

} // namespace sorvik::render
