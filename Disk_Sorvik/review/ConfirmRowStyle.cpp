/*
 * Measures and paints row text with fonts and colours taken from the theme. The measuring and
 * drawing functions share the same font lookup, and the drawing ones return the height they used,
 * so a caller can move down by it to place the next piece.
 */
#include "Disk_Sorvik/review/ConfirmRowStyle.h"

#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

namespace sorvik {

QFont ConfirmRowStyle::font(TextStyle style)
{
    return Typography::font(style);
}

int ConfirmRowStyle::lineHeight(TextStyle style)
{
    return QFontMetrics(font(style)).height();
}

// The rectangle is given practically unlimited height so that only the width limits the text. A
// width of zero or less counts as 1.
int ConfirmRowStyle::wrappedHeight(TextStyle style, const QString &text, int width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(font(style))
        .boundingRect(QRect(0, 0, std::max(1, width), INT_MAX), Qt::TextWordWrap, text)
        .height();
}

QColor ConfirmRowStyle::primary(const QWidget *widget)
{
    return Theme::ink.resolve(widget);
}

QColor ConfirmRowStyle::secondary(const QWidget *widget)
{
    return Theme::inkSecondary.resolve(widget);
}

// The returned height is that of the font, even for an empty text, unlike drawWrapped, which
// returns 0.
int ConfirmRowStyle::drawLine(QPainter &painter, const QRect &area, TextStyle style, const QColor &color,
                              const QString &text, Qt::TextElideMode mode, Qt::Alignment alignment)
{
    const QFont shown = font(style);
    const QFontMetrics metrics(shown);
    painter.setFont(shown);
    painter.setPen(color);
    const QRect line(area.left(), area.top(), area.width(), metrics.height());
    painter.drawText(line, int(alignment | Qt::AlignTop) | Qt::TextSingleLine,
                     metrics.elidedText(text, mode, area.width()));
    return line.height();
}

int ConfirmRowStyle::drawWrapped(QPainter &painter, const QRect &area, TextStyle style, const QColor &color,
                                 const QString &text)
{
    if (text.isEmpty())
        return 0;
    painter.setFont(font(style));
    painter.setPen(color);
    // Taken from wrappedHeight so that the space painted equals the space a row measured for the
    // same width.
    const int height = wrappedHeight(style, text, area.width());
    painter.drawText(QRect(area.left(), area.top(), area.width(), height),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return height;
}

} // namespace sorvik
