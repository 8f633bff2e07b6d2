/*
 * Turns a model index into drawing: a header row goes to paintHeader, while a page row has its
 * roles copied into a SidebarRowPainter, which does the drawing. Nothing is kept between calls, so
 * a row's look comes from the index, the style option and the theme at that moment. The same test
 * on HeaderRole picks both the painting and the height, so the model must answer that role for
 * headers alone.
 */
#include "Disk_Sorvik/shell/SidebarDelegate.h"

#include "Disk_Sorvik/shell/SidebarModel.h"
#include "Disk_Sorvik/shell/SidebarRowPainter.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>
#include <QWidget>

namespace sorvik {

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(SidebarModel::HeaderRole).isValid())
        return paintHeader(painter, option, index);
    // The painter's symbol is a string_view into this array, so the array has to live until
    // row.paint returns.
    const QByteArray symbol = index.data(SidebarModel::SymbolRole).toString().toUtf8();
    SidebarRowPainter row;
    row.symbol = std::string_view(symbol.constData(), std::size_t(symbol.size()));
    row.title = index.data(Qt::DisplayRole).toString();
    row.selected = index.data(SidebarModel::SelectedRole).toBool();
    // Item views drop State_Active whenever the list itself lacks the focus; the selection's accent
    // follows the window's activation alone, as the pinned rows' does.
    row.activeWindow = option.widget ? option.widget->isActiveWindow() : option.state.testFlag(QStyle::State_Active);
    row.enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    row.badge = index.data(SidebarModel::BadgeRole).toInt();
    row.focused = FocusRing::showsOn(option);
    // A pixel off the top and the bottom keeps neighbouring selections apart: a row of 28 pixels
    // is painted 26 high.
    row.paint(*painter, option.rect.adjusted(kInset, 1, -kInset, -1), option.widget);
}

void SidebarDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    QFont font = Typography::font(TextStyle::subheadline);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(Theme::inkSecondary.resolve(option.widget));
    const QRect text = option.rect.adjusted(kInset + SidebarRowPainter::kPadding, 0, -kInset, -4);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const bool header = index.data(SidebarModel::HeaderRole).isValid();
    return { 160, header ? kHeaderHeight : kRowHeight };
}

} // namespace sorvik

#include "moc_SidebarDelegate.cpp"
