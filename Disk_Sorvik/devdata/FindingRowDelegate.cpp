/*
 * Paints a finding's row as two lines, sizes the row to hold them and answers tooltip requests
 * over it. Rows without a subtitle go straight to QStyledItemDelegate in painting, sizing and
 * help. The geometry starts from textRect(), the room the style leaves for text; badgeRect() is
 * worked out from it. Painting and tooltips share badgeRect(), so the area that answers with the
 * badge's help is the one the badge is laid out in.
 */
#include "Disk_Sorvik/devdata/FindingRowDelegate.h"

#include "Disk_Sorvik/devdata/FindingRow.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace sorvik {
namespace {

constexpr int kLineGap = 2;
constexpr int kBadgeGap = 8;
constexpr int kRowPadding = 2;

bool isFinding(const QModelIndex &index)
{
    return !index.data(FindingRow::kSubtitleRole).isNull();
}

} // namespace

// Measured on a copy filled by initStyleOption(), so the style knows of the tick, icon and text
// and returns what is left beside them. Without a widget the application's style measures.
QRect FindingRowDelegate::textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
}

QRect FindingRowDelegate::badgeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString badge = index.data(FindingRow::kBadgeRole).toString();
    // The empty rectangle means no badge: paint() then gives the title the full width, and
    // helpEvent() finds no point inside it and uses the row's own tooltip.
    if (badge.isEmpty())
        return {};
    const QRect text = textRect(option, index);
    const QFontMetrics titleMetrics(option.font);
    const QFontMetrics badgeMetrics(Typography::font(TextStyle::callout));
    const int titleWidth = titleMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const int left = std::min(text.left() + titleWidth + kBadgeGap, text.right());
    const int top = text.top() + kRowPadding;
    return QRect(left, top, badgeMetrics.horizontalAdvance(badge), titleMetrics.height());
}

void FindingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isFinding(index))
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString title = item.text;
    // The title is kept aside and removed from the option, or the style would draw it a second
    // time under the two lines.
    item.text.clear();
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    // Background, selection and the tick come from the style; the two lines are ours.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    // Taken from option, not item: textRect() fills its own copy, so the title cleared above still
    // counts in the measuring.
    const QRect text = textRect(option, index);
    const Look look = lookOf(item.palette);
    const QFont callout = Typography::font(TextStyle::callout);
    const QFontMetrics titleMetrics(item.font);
    const QRect badge = badgeRect(option, index);
    const int titleRoom = badge.isEmpty() ? text.width() : std::max(0, text.width() - badge.width() - kBadgeGap);
    const QColor primary =
        (item.state & QStyle::State_Enabled) ? Theme::ink.resolve(look) : Theme::inkSecondary.resolve(look);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(primary);
    const QRect titleLine(text.left(), text.top() + kRowPadding, titleRoom, titleMetrics.height());
    painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, titleRoom));
    painter->setFont(callout);
    painter->setPen(Theme::inkSecondary.resolve(look));
    if (!badge.isEmpty())
        painter->drawText(badge, Qt::AlignLeft | Qt::AlignVCenter, index.data(FindingRow::kBadgeRole).toString());
    const QFontMetrics pathMetrics(callout);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A title line at 12 with
    // height 16 has its bottom at 27, so the path line starts at 27 + 1 + 2 = 30.
    const QRect pathLine(text.left(), titleLine.bottom() + 1 + kLineGap, text.width(), pathMetrics.height());
    painter->drawText(
        pathLine, Qt::AlignLeft | Qt::AlignVCenter,
        pathMetrics.elidedText(index.data(FindingRow::kSubtitleRole).toString(), Qt::ElideMiddle, text.width()));
    painter->restore();
}

QSize FindingRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!isFinding(index))
        return size;
    // With a title font 16 high and a callout font 13 high this gives 16 + 2 + 13 + 2 * 2 = 35.
    // The larger of this and the base height is used, so a tall icon or tick is not cut.
    const int lines = QFontMetrics(option.font).height() + kLineGap +
        QFontMetrics(Typography::font(TextStyle::callout)).height() + 2 * kRowPadding;
    size.setHeight(std::max(size.height(), lines));
    return size;
}

bool FindingRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (isFinding(index) && event->type() == QEvent::ToolTip) {
        const QRect badge = badgeRect(option, index);
        const QString help = badge.contains(event->pos()) ? index.data(FindingRow::kBadgeHelpRole).toString()
                                                          : index.data(Qt::ToolTipRole).toString();
        // An empty text hides a tooltip left over from another spot. The event counts as handled
        // either way, so the base class does not show its own.
        if (help.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), help, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace sorvik

#include "moc_FindingRowDelegate.cpp"
