/*
 * Paints the table's cells, leaving all but the name column to the styled base delegate once the
 * option has been adjusted. For a name, paintName has the style draw the background and then
 * places icon, tool icon, name and badge from left to right by hand. badgeRect works out the
 * badge's place for both painting and the tooltip, so the two agree. It repeats paintName's steps
 * for the left edge, so a change to spacing or fonts in one has to be made in the other.
 */
#include "Disk_Sorvik/files/LargeFilesDelegate.h"

#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/theme/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace sorvik {
namespace {

constexpr int kPadding = 4;

using Model = LargeFilesTableModel;

} // namespace

QIcon LargeFilesDelegate::toolIcon(const QString &tool) const
{
    // Desktop entries are read once per tool.
    auto found = m_toolIcons.find(tool);
    // A null icon is kept too, so a tool without one is not looked up again on each paint.
    if (found == m_toolIcons.end())
        found = m_toolIcons.insert(tool, ToolIcon::appIcon(tool));
    return *found;
}

void LargeFilesDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = Typography::font(TextStyle::body);
    // The muted ink is for unselected rows; a selected cell keeps the colours of the selection.
    if (index.data(Model::SecondaryRole).toBool() && !(option->state & QStyle::State_Selected))
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    if (index.column() == Model::locationColumn)
        option->textElideMode = Qt::ElideMiddle;
}

QSize LargeFilesDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Gives a row room for the icon with 4 pixels above and below, 18 + 8 = 26 at the least.
    size.setHeight(std::max(size.height(), kIconSide + 2 * 4));
    // The base hint knows nothing of the badge and the tool icon, which are drawn by hand, so
    // their widths and two gaps are added here.
    if (index.column() == Model::nameColumn)
        size.setWidth(size.width() +
                      QFontMetrics(Typography::font(TextStyle::callout))
                          .horizontalAdvance(index.data(Model::BadgeRole).toString()) +
                      2 * kSpacing + kIconSide);
    return size;
}

void LargeFilesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == Model::checkColumn && index.data(Qt::CheckStateRole).isValid()) {
        // A box that cannot be ticked is drawn faded.
        QStyleOptionViewItem box = option;
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        return QStyledItemDelegate::paint(painter, box, index);
    }
    if (index.column() != Model::nameColumn)
        return QStyledItemDelegate::paint(painter, option, index);
    paintName(painter, option, index);
}

QRect LargeFilesDelegate::badgeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString badge = index.data(Model::BadgeRole).toString();
    if (badge.isEmpty())
        return {};
    const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const int width = QFontMetrics(Typography::font(TextStyle::callout)).horizontalAdvance(badge);
    // After the name when there is room, else at the cell's end with the name cut short.
    const QFontMetrics body(Typography::font(TextStyle::body));
    int left = area.left() + kIconSide + kSpacing;
    if (!index.data(Model::ToolRole).toString().isEmpty() && !toolIcon(index.data(Model::ToolRole).toString()).isNull())
        left += kIconSide + kSpacing;
    // In a cell 320 wide starting at 0 the area runs from 4 to 315, and a name without a tool icon
    // starts at 4 + 18 + 7 = 29. If the name takes 100 and the badge 60, the badge starts at
    // min(29 + 100 + 7, 315 - 60) = 136; a name of 300 gives min(336, 255) = 255.
    left = std::min(left + body.horizontalAdvance(index.data().toString()) + kSpacing, area.right() - width);
    return QRect(left, area.top(), width, area.height());
}

void LargeFilesDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem background = item;
    // Text and icon are taken out so the style does not draw them as well; they follow below at
    // their own places.
    background.text.clear();
    background.icon = {};
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    painter->save();
    int left = area.left();
    const auto square = [&](int x) {
        return QRect(x, area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    };
    qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).paint(painter, square(left));
    left += kIconSide + kSpacing;
    if (const QString tool = index.data(Model::ToolRole).toString(); !tool.isEmpty()) {
        // A tool without an icon takes up no space, as in badgeRect.
        if (const QIcon icon = toolIcon(tool); !icon.isNull()) {
            icon.paint(painter, square(left));
            left += kIconSide + kSpacing;
        }
    }
    const QRect badge = badgeRect(option, index);
    // The name ends one gap before the badge. Both uses below hold the width at 0 or more, for a
    // column too narrow to show any of the name.
    const int nameRight = badge.isEmpty() ? area.right() : badge.left() - kSpacing;
    const QFontMetrics body(item.font);
    painter->setFont(item.font);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(left, area.top(), std::max(0, nameRight - left), area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(index.data().toString(), Qt::ElideRight, std::max(0, nameRight - left)));
    if (!badge.isEmpty()) {
        painter->setFont(Typography::font(TextStyle::callout));
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(badge, Qt::AlignLeft | Qt::AlignVCenter, index.data(Model::BadgeRole).toString());
    }
    painter->restore();
}

bool LargeFilesDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // Other tooltips, on the rest of the name cell too, go to the base class.
    if (event->type() == QEvent::ToolTip && index.column() == Model::nameColumn &&
        badgeRect(option, index).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), index.data(Model::BadgeHelpRole).toString(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace sorvik

#include "moc_LargeFilesDelegate.cpp"
