/*
 * Draws a row from back to front: selection fill, symbol, badge, title, focus ring. The fields are
 * set by the caller beforehand and only read here. Selected and activeWindow together make the row
 * emphasized, which switches text, symbol and badge to white tones that stand out on the accent
 * fill; paintBadge works this out again by the same rule, so the two must stay in step.
 */
#include "Disk_Sorvik/shell/SidebarRowPainter.h"

#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace sorvik {

// The widget must not be null, as its pixel ratio is read for the symbol's pixmap.
void SidebarRowPainter::paint(QPainter &painter, const QRect &rect, const QWidget *widget) const
{
    const Look look = lookOf(widget);
    const bool emphasized = selected && activeWindow;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect), radius, radius);
        painter.fillPath(shape, emphasized ? Theme::accent.resolve(look) : Theme::canvasLine.resolve(look));
    }

    QColor text = emphasized ? QColor(Qt::white) : Theme::ink.resolve(look);
    QColor tint = emphasized || !accentSymbol ? text : Theme::accent.resolve(look);
    if (!enabled) {
        // Dimmed, yet still readable on the selection.
        text = emphasized ? QColor(255, 255, 255, 190) : Theme::inkSecondary.resolve(look, 0.55);
        tint = text;
    }
    const QRect iconFrame(rect.left() + kPadding, rect.top(), kIconFrame, rect.height());
    // QRect::center() rounds down for even sizes, hence the + 1. With a frame from x 18 to 37 the
    // centre is 27 and the symbol starts at 27 - 8 + 1 = 20, leaving two pixels on either side.
    const QRect iconRect(iconFrame.center().x() - kIconSize / 2 + 1, iconFrame.center().y() - kIconSize / 2 + 1,
                         kIconSize, kIconSize);
    painter.drawPixmap(iconRect, Icons::tinted(symbol, iconRect.size(), tint, widget->devicePixelRatioF()));

    QRect textRect = rect.adjusted(kPadding + kIconFrame + 6, 0, -kPadding, 0);
    if (badge > 0) {
        paintBadge(painter, rect, widget);
        // Makes room for the narrowest badge, 20 pixels, and a gap of 8, so the title is elided
        // before it.
        textRect.setRight(textRect.right() - 28);
    }
    painter.setFont(Typography::font(TextStyle::body));
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
    if (focused)
        FocusRing::paint(painter, QRectF(rect), radius, widget, emphasized);
    painter.restore();
}

void SidebarRowPainter::paintBadge(QPainter &painter, const QRect &rect, const QWidget *widget) const
{
    const Look look = lookOf(widget);
    const bool emphasized = selected && activeWindow;
    QFont font = Typography::font(TextStyle::subheadline);
    font.setWeight(QFont::DemiBold);
    const QString count = QString::number(badge);
    // Short counts share the minimum: digits 7 pixels wide give 19, so 20 is used, while 15 pixels
    // give 27.
    const int width = std::max(20, QFontMetrics(font).horizontalAdvance(count) + 12);
    // QRect::right() is the last pixel inside, so the + 1 ends the capsule exactly kPadding before
    // the row's edge.
    const QRectF capsule(rect.right() - kPadding - width + 1, rect.center().y() - 8, width, 16);
    QPainterPath shape;
    shape.addRoundedRect(capsule, 8, 8);
    painter.fillPath(shape, emphasized ? QColor(255, 255, 255, 64) : Theme::ink.resolve(look, 0.1));
    painter.setFont(font);
    painter.setPen(emphasized ? QColor(Qt::white) : Theme::inkSecondary.resolve(look));
    painter.drawText(capsule, Qt::AlignCenter, count);
}

} // namespace sorvik
