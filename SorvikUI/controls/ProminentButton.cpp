/*
 * Paints a filled, rounded push button entirely by hand and sizes it to match. sizeHint() and
 * paintEvent() measure the title in the same demi-bold font and add the same icon and gap widths,
 * so a change to one must be made in the other. The hover flag is set by the enter and leave
 * events and read only when painting, which is why each of them asks for a repaint.
 */
#include "SorvikUI/controls/ProminentButton.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kProminentHeight = 28;
constexpr int kPadding = 12;
constexpr int kIconSize = 14;
constexpr int kGap = 6;

} // namespace

ProminentButton::ProminentButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    PointerCursor::apply(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProminentButton::setSymbol(std::string symbol)
{
    m_symbol = std::move(symbol);
    // The size policy is fixed, so the layout must ask for the hint again: a symbol widens it by
    // 20 pixels.
    updateGeometry();
    update();
}

QSize ProminentButton::sizeHint() const
{
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // Measured in the weight that is painted, not in the widget's own font, which may be narrower.
    int width = QFontMetrics(bold).horizontalAdvance(text()) + 2 * kPadding;
    if (!m_symbol.empty())
        width += kIconSize + kGap;
    return { width, kProminentHeight };
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    QColor fill = Theme::accent.resolve(look);
    // Pressed wins over hovered, and a disabled button does not lighten under the pointer.
    if (isDown())
        fill = fill.darker(115);
    else if (m_hovered && isEnabled())
        fill = fill.lighter(108);
    // Set before anything is drawn, so fill, symbol and title fade together.
    if (!isEnabled())
        painter.setOpacity(0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(shape, fill);
    // A ring inside the fill while the keyboard brought the focus here (an accent ring on the accent fill
    // could not be seen); a click gives none.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
    }

    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    const int contentWidth = textWidth + (m_symbol.empty() ? 0 : kIconSize + kGap);
    // Centres symbol and title as one block. With a 60 pixel title and a symbol the content is 80
    // and the hinted width 104, so x starts at 12, which is kPadding, and the title follows at 32.
    int x = (width() - contentWidth) / 2;
    if (!m_symbol.empty()) {
        const QRect iconRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize);
        painter.drawPixmap(iconRect, Icons::tinted(m_symbol, iconRect.size(), Qt::white, devicePixelRatioF()));
        x += kIconSize + kGap;
    }
    painter.setPen(Qt::white);
    // The rectangle is one pixel wider than the measured advance because drawText() clips to it.
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void ProminentButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ProminentButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

} // namespace sorvik

#include "moc_ProminentButton.cpp"
