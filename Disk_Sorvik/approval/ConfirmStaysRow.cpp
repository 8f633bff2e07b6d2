/*
 * Builds the texts of one row and paints them: title and note on the first line with the size at
 * the right, the path below in smaller type. height() adds up the same margins, line heights and
 * spacing that paint() steps through, so a change to one needs the same change in the other.
 */
#include "Disk_Sorvik/approval/ConfirmStaysRow.h"

#include "Disk_Sorvik/review/ConfirmRowStyle.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QPainter>

namespace sorvik {

using Style = ConfirmRowStyle;

QString ConfirmStaysRow::firstLine() const
{
    return QString::fromStdString(PathText::shown(stays.title)) + QStringLiteral(" · ") +
        QString::fromStdString(stays.note);
}

QString ConfirmStaysRow::path() const
{
    return QString::fromStdString(PathText::tilde(stays.path, home.toStdString()));
}

QString ConfirmStaysRow::size() const
{
    // An item that is gone has no size; the accessible label then leaves out the comma as well.
    return stays.gone ? QString() : QString::fromStdString(Format::bytes(stays.allocatedBytes));
}

int ConfirmStaysRow::height() const
{
    return Style::kRowMargin + Style::lineHeight(TextStyle::body) + Style::kLineSpacing +
        Style::lineHeight(TextStyle::callout) + Style::kRowMargin;
}

void ConfirmStaysRow::paint(QPainter &painter, const QRect &rect, const QWidget *widget) const
{
    const QColor color = Style::secondary(widget);
    const int left = rect.left() + Style::kSide + kIndent;
    // QRect::right() is the last pixel inside, so 1 is added: a row from 0 that is 600 wide has
    // right() 599 and its edge at 600.
    const int sizeLeft = rect.right() + 1 - Style::kSide - Style::kSizeWidth;
    // At least 1, so a very narrow row never yields an empty or negative width.
    const int width = std::max(1, sizeLeft - Style::kBeforeSize - left);
    int y = rect.top() + Style::kRowMargin;
    y += Style::drawLine(painter, QRect(left, y, width, 0), TextStyle::body, color, firstLine());
    Style::drawLine(painter, QRect(left, y + Style::kLineSpacing, width, 0), TextStyle::callout, color, path(),
                    Qt::ElideMiddle);
    Style::drawLine(painter, QRect(sizeLeft, rect.top() + Style::kRowMargin, Style::kSizeWidth, 0), TextStyle::body,
                    color, size(), Qt::ElideLeft, Qt::AlignRight);
}

QString ConfirmStaysRow::accessibleLabel() const
{
    return firstLine() + QStringLiteral(", ") + path() + (stays.gone ? QString() : QStringLiteral(", ") + size());
}

} // namespace sorvik
