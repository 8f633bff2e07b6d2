/*
 * Draws a small rounded button by hand in the palette's colours, holding either a text or a
 * symbol. m_symbolFrame, set by the symbol constructor, decides between the two in both the size
 * hints and the painting.
 */
#include "SorvikWidgetViews/panel/PanelButton.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sorvik {
namespace {

constexpr int kHeight = 22;
constexpr int kTextInset = 10;
constexpr int kSymbolInset = 6;
constexpr int kSymbolSize = 14;

} // namespace

PanelButton::PanelButton(const QString &text, const WidgetPalette &palette, QWidget *parent)
    : QAbstractButton(parent)
    , m_palette(palette)
{
    setText(text);
    setFont(Typography::font(13));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointerCursor::apply(this);
}

// Builds on the text constructor with an empty text, so the accessible name is what tells a screen
// reader about the button.
PanelButton::PanelButton(std::string symbol, const QString &accessibleName, const WidgetPalette &palette,
                         QWidget *parent)
    : PanelButton(QString(), palette, parent)
{
    m_symbol = std::move(symbol);
    m_symbolFrame = true;
    setAccessibleName(accessibleName);
}

QSize PanelButton::sizeHint() const
{
    if (m_symbolFrame)
        return { kSymbolSize + 2 * kSymbolInset, kHeight };
    // A text 61.3 px wide gives 62 + 20 + 1 = 83. Less the insets that leaves 63 px, so paintEvent
    // has no need to elide it at this width.
    return { int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * kTextInset + 1, kHeight };
}

QSize PanelButton::minimumSizeHint() const
{
    return m_symbolFrame ? sizeHint() : QSize(2 * kTextInset, kHeight);
}

void PanelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so tile, outline and content fade together.
    if (!isEnabled())
        painter.setOpacity(0.4);
    const bool dark = m_palette.look == Look::dark;
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(tile, 5, 5);
    QColor fill = m_palette.control;
    // A press moves the fill away from its resting shade: lighter on dark, darker on light.
    if (isDown())
        fill = dark ? fill.lighter(140) : fill.darker(108);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(dark ? m_palette.canvasLine.lighter(130) : m_palette.canvasLine.darker(118), 1));
    painter.drawPath(shape);

    const QColor ink = m_palette.primaryText();
    if (m_symbolFrame) {
        // Without a symbol name the tile stays blank.
        if (m_symbol.empty())
            return;
        const QRect frame(QPoint(), QSize(kSymbolSize, kSymbolSize));
        const QPixmap symbol = Icons::tinted(m_symbol, frame.size(), ink, devicePixelRatioF());
        // Moves the square by the distance between the two centres. In a 26 by 22 button that is
        // (12, 10) - (6, 6) = (6, 4), leaving 6 px at either side and 4 above and below.
        painter.drawPixmap(frame.translated(rect().center() - frame.center()), symbol);
        return;
    }
    painter.setPen(ink);
    const QRect label = rect().adjusted(kTextInset, 0, -kTextInset, 0);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace sorvik

#include "moc_PanelButton.cpp"
