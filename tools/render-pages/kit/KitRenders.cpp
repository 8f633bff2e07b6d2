// The kit's pieces: appearance picker and tiles, card frame, colours, type, symbols, the shared
// controls, the preview window and the agent logos.

#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/appearance/AppearancePicker.h"
#include "SorvikUI/appearance/AppearanceTile.h"
#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/files/PreviewWindow.h"
#include "SorvikUI/files/Thumbnail.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/CardFrame.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/DesktopAppearance.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/Stage.h"
#include "tools/render-pages/kit/Swatches.h"

#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>

namespace sorvik::render {
namespace {

// First argument of the list.add calls below; the state name that follows it tells one picture of
// the kit from another, so a new entry needs a state name not yet used under it.
const QString kView = QStringLiteral("kit");

// The label is usually made without a parent: adding it to a layout that sits on a widget hands it
// to that widget. The font is set here once from the style, so callers pass a TextStyle and not a
// size.
QLabel *text(const QString &content, TextStyle style, QWidget *parent = nullptr)
{
    auto *label = new QLabel(content, parent);
    label->setFont(Typography::font(style));
    return label;
}

// Draws the picture in memory and returns it encoded as PNG, so the image previews need no picture
// file beside the tool. The same drawing serves the preview window and the thumbnail row.
QByteArray fixtureImage()
{
    // A new QImage holds undefined pixels. The gradient fill below covers the whole rectangle, so
    // it has to come before the shapes.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x6CB4FF));
    sky.setColorAt(1, QColor(0xFFF7E0));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEDBE00));
    painter.drawEllipse(QPointF(360, 90), 42, 42);
    painter.setBrush(QColor(0x6B8E23));
    // The two hills share the strip from x = 180 to x = 300 at the bottom edge. The one drawn
    // later lies on top there, so swapping the two calls changes the picture.
    painter.drawPolygon(QPolygonF({ QPointF(0, 320), QPointF(150, 150), QPointF(300, 320) }));
    painter.setBrush(QColor(0x1BA0A8));
    painter.drawPolygon(QPolygonF({ QPointF(180, 320), QPointF(340, 190), QPointF(480, 320) }));
    // Painting is ended before the image is read for encoding; without this the painter would stay
    // active on it until the function returns.
    painter.end();
    QByteArray png;
    // The buffer writes straight into png through the pointer, so png is declared first and
    // outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Only text for the preview to show: the command in it is never run by this code. The heading,
// blank lines and indented line give the preview more than one plain paragraph to lay out.
const QByteArray kFixtureText = "# Build notes\n"
                                "\n"
                                "The cache under ~/.cache/build grows by about 2 GB a week.\n"
                                "Clean it before each release:\n"
                                "\n"
                                "    rm -rf ~/.cache/build/tmp\n"
                                "\n"
                                "Keep ~/.cache/build/toolchains: downloading them again takes an hour.\n";

// Adds one picker for each case in appearancesetting::allCases, so a new choice gets its picture
// without a change here, then the tile in its unpressed and pressed looks. The lambdas capture
// choice and selected by value, so they don't depend on the loop variables when they run.
void addAppearance(RenderList &list)
{
    using Choice = AppAppearance::Choice;
    for (const Choice choice : appearancesetting::allCases) {
        const std::string_view raw = appearancesetting::rawValue(choice);
        // The raw value is a string_view, which need not end in a zero byte, so its length is
        // passed along.
        const QString state = QStringLiteral("picker-") + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        list.add(kView, state, [choice](RenderContext &) { return stage(new AppearancePicker(choice)); });
    }
    // Both tiles show the same choice, so the selection is the one thing that differs between the
    // two pictures.
    for (const bool selected : { true, false }) {
        list.add(kView, selected ? QStringLiteral("tile-selected") : QStringLiteral("tile-unselected"),
                 [selected](RenderContext &) { return stage(new AppearanceTile(Choice::automatic, selected)); });
    }
    list.add(kView, QStringLiteral("tile-pressed"), [](RenderContext &) {
        auto *tile = new AppearanceTile(Choice::light, false);
        // setDown puts the button in its pressed look without a mouse press and without emitting a
        // click, so the tile stays unselected while it is held.
        tile->setDown(true);
        return stage(tile, QStringLiteral("Held down"));
    });
}

// Builds the sample card that both contrast pictures use, so that they differ in the contrast
// setting and the caption and not in their content.
QWidget *card(const QString &caption)
{
    auto *frame = new CardFrame;
    // A word-wrapping label can shrink to a narrow, tall shape. The minimum width keeps the detail
    // text from being squeezed.
    frame->setMinimumWidth(420);
    frame->content()->setSpacing(6);
    frame->content()->addWidget(text(QStringLiteral("Safe to Clean"), TextStyle::headline));
    frame->content()->addWidget(text(QStringLiteral("12.4 GB"), TextStyle::title));
    auto *detail = text(QStringLiteral("Caches, logs and old downloads you can remove without losing anything."),
                        TextStyle::callout);
    // Setting a palette role and not a colour lets the dimmer text follow whatever palette the
    // label ends up with.
    detail->setForegroundRole(QPalette::PlaceholderText);
    detail->setWordWrap(true);
    frame->content()->addWidget(detail);
    return stage(frame, caption);
}

void addCards(RenderList &list)
{
    list.add(kView, QStringLiteral("card"), [](RenderContext &) { return card(QStringLiteral("Standard contrast")); });
    list.add(kView, QStringLiteral("card-contrast"), [](RenderContext &context) {
        // The contrast is switched before the card is built, so the frame is constructed with the
        // setting already in force.
        context.desktop.setHighContrast(true);
        return card(QStringLiteral("Increased contrast"));
    });
}

void addColours(RenderList &list)
{
    list.add(kView, QStringLiteral("palette"), [](RenderContext &) { return stage(chartPaletteSwatches()); });
    list.add(kView, QStringLiteral("theme"), [](RenderContext &) { return stage(themeSwatches()); });
    list.add(kView, QStringLiteral("typography"), [](RenderContext &) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        // The sizes in these names are typed by hand and not read from Typography, so a style
        // whose size changes there needs its text changed here too.
        const std::pair<TextStyle, const char *> styles[] = {
            { TextStyle::largeTitle, "largeTitle 26" }, { TextStyle::title, "title 22" },
            { TextStyle::title2, "title2 17" },         { TextStyle::title3, "title3 15" },
            { TextStyle::headline, "headline 13" },     { TextStyle::body, "body 13" },
            { TextStyle::callout, "callout 12" },       { TextStyle::subheadline, "subheadline 11" },
            { TextStyle::footnote, "footnote 10" },     { TextStyle::caption, "caption 10" },
            { TextStyle::caption2, "caption2 10" },
        };
        // The name replaces %1 and the line is set in the style it names: the second entry reads
        // "title 22 · Used space 128.4 GB" in the title style.
        for (const auto &[style, name] : styles)
            layout->addWidget(text(QStringLiteral("%1 · Used space 128.4 GB").arg(QLatin1String(name)), style));
        return stage(column, QStringLiteral("Font: %1").arg(Typography::family()));
    });
    list.add(kView, QStringLiteral("icons"), [](RenderContext &) { return stage(symbolSwatches()); });
}

// Builds the same path and button for both pictures; click decides whether the button is pressed
// before the row goes on the stage.
QWidget *copyRow(bool click)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text(QStringLiteral("~/.local/bin/sorvik"), TextStyle::body));
    auto *button = new CopyButton(QStringLiteral("Copy Path"), QStringLiteral("~/.local/bin/sorvik"));
    layout->addWidget(button);
    // The stretch takes the spare width, which keeps the button next to the path when the row is
    // made wider.
    layout->addStretch(1);
    // click() runs the button's own click handling at once, so the "copied" look comes from the
    // same route a user's click takes and not from a flag set for the picture.
    if (click)
        button->click();
    return stage(row, click ? QStringLiteral("Just copied") : QStringLiteral("Before a click"));
}

void addControls(RenderList &list)
{
    // The alert is a window of its own, so it is returned as it is and not put on a stage. The
    // lambda names QWidget * as its result so that the pointer from make converts to the base
    // type.
    list.add(kView, QStringLiteral("alert-confirm"), [](RenderContext &) -> QWidget * {
        return ConfirmAlert::make(nullptr, QStringLiteral("Move 3 items to the Trash?"),
                                  QStringLiteral("They take 4.2 GB. You can put them back from the Trash."),
                                  QStringLiteral("Move to Trash"));
    });
    list.add(kView, QStringLiteral("copy-idle"), [](RenderContext &) { return copyRow(false); });
    list.add(kView, QStringLiteral("copy-copied"), [](RenderContext &) { return copyRow(true); });
    list.add(kView, QStringLiteral("agent-logos"), [](RenderContext &) { return stage(agentLogoSwatches()); });
}

// Returns the window itself, not wrapped by stage(), because previewReady casts the widget it gets
// straight back to PreviewWindow. A file may still be loading when this returns, so the entries
// that use it pass previewReady as well.
QWidget *preview(const QString &path)
{
    auto *window = new PreviewWindow;
    window->resize(560, 400);
    window->showFile(path);
    return window;
}

// The cast is unchecked: use this test only with entries whose widget comes from preview().
bool previewReady(QWidget *widget)
{
    return !static_cast<PreviewWindow *>(widget)->isLoading();
}

// Each file is first written as a fixture from bytes made here, and the widget is then given the
// fixture's path. The contents are built inside the lambdas, when a picture is made, and not while
// the list is filled.
void addFiles(RenderList &list)
{
    list.add(
        kView, QStringLiteral("preview-image"),
        [](RenderContext &context) {
            return preview(context.fixture(QStringLiteral("mountains.png"), fixtureImage()));
        },
        previewReady);
    list.add(
        kView, QStringLiteral("preview-text"),
        [](RenderContext &context) {
            return preview(context.fixture(QStringLiteral("build-notes.txt"), kFixtureText));
        },
        previewReady);
    list.add(
        kView, QStringLiteral("preview-details"),
        [](RenderContext &context) {
            // The length is given because the bytes contain zeros. Without it QByteArray would
            // stop at the first zero and keep 5 bytes of the 10.
            QByteArray zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
            // The filler brings the file to 70010 bytes.
            zip.append(QByteArray(70000, '\x5a'));
            return preview(context.fixture(QStringLiteral("backup.zip"), zip));
        },
        previewReady);
    list.add(kView, QStringLiteral("file-icons"), [](RenderContext &context) {
        return stage(fileIconSwatches(
            context.fixture(QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor\n")));
    });
    list.add(
        kView, QStringLiteral("thumbnail"),
        [](RenderContext &context) {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            // The thumbnail with a path must be added before the one without: the readiness test
            // below takes the first Thumbnail it finds among the children, and that one has to be
            // the one that receives an image.
            layout->addWidget(new Thumbnail(context.fixture(QStringLiteral("mountains.png"), fixtureImage()), 64));
            layout->addWidget(new Thumbnail(std::nullopt, 64));
            layout->addStretch(1);
            return stage(row, QStringLiteral("An image, and a row without a path"));
        },
        [](QWidget *widget) { return widget->findChildren<Thumbnail *>().first()->hasImage(); });
}

} // namespace

// Fills the list with the kit's entries, group by group, in the order of these calls. A new group
// needs its own function above and a call here.
void kitRenders(RenderList &list)
{
    addAppearance(list);
    addCards(list);
    addColours(list);
    addControls(list);
    addFiles(list);
}

} // namespace sorvik::render
