/*
 * Paints a list row by hand as two text lines beside an icon, with a figure at the right edge, and
 * reports the height such a row needs. The style supplies the background; name, subtitle and
 * figure are read from the index by role on each paint, so nothing is cached. The size hint and
 * the painting measure the same two Typography fonts and must change together, or the lines no
 * longer fit the row.
 */
#include "Disk_Sorvik/files/SetRowDelegate.h"

#include "Disk_Sorvik/files/DuplicateSetsModel.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Typography.h"

#include <QApplication>
#include <QPainter>

namespace sorvik {
namespace {

constexpr int kPadding = 8;
constexpr int kLineSpacing = 1;

} // namespace

QSize SetRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int lines = QFontMetrics(Typography::font(TextStyle::body)).height() + kLineSpacing +
        QFontMetrics(Typography::font(TextStyle::callout)).height();
    // The taller of icon and text decides, plus 12 pixels: line heights of 16 and 13 give 30 with
    // the spacing, so 42 in all.
    return { 200, std::max(kIconSide, lines) + 2 * 2 + 2 * 4 };
}

void SetRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has just filled in the index's text and icon; both are emptied because they
    // are drawn by hand below.
    background.text.clear();
    background.icon = {};
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = selected ? primary : option.palette.color(QPalette::PlaceholderText);
    const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);

    painter->save();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect icon(area.left(), area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    fileIcon(name, true).paint(painter, icon);

    const QFont bodyFont = Typography::font(TextStyle::body);
    const QFont calloutFont = Typography::font(TextStyle::callout);
    const QFontMetrics body(bodyFont);
    const QFontMetrics callout(calloutFont);
    const QString reclaim = index.data(DuplicateSetsModel::ReclaimRole).toString();
    const int reclaimWidth = body.horizontalAdvance(reclaim);
    const int textLeft = icon.right() + 1 + kSpacing;
    // With area running from 8 to 291 and a figure 50 wide, the icon ends at 25, the text starts
    // at 36 and gets 291 - 50 - 8 - 36 = 197 pixels. A row too narrow for that gets 0, not a
    // negative width.
    const int textWidth = std::max(0, area.right() - reclaimWidth - 8 - textLeft);
    const int top = area.center().y() - (body.height() + kLineSpacing + callout.height()) / 2;

    painter->setPen(primary);
    painter->setFont(bodyFont);
    painter->drawText(QRect(textLeft, top, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(name, Qt::ElideMiddle, textWidth));
    painter->drawText(QRect(area.right() - reclaimWidth, area.top(), reclaimWidth + 1, area.height()),
                      Qt::AlignRight | Qt::AlignVCenter, reclaim);
    painter->setPen(secondary);
    painter->setFont(calloutFont);
    const QString subtitle = index.data(DuplicateSetsModel::SubtitleRole).toString();
    painter->drawText(QRect(textLeft, top + body.height() + kLineSpacing, textWidth, callout.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, callout.elidedText(subtitle, Qt::ElideRight, textWidth));
    painter->restore();
}

} // namespace sorvik

#include "moc_SetRowDelegate.cpp"
