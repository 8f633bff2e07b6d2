/*
 * Paints the result rows cell by cell. A name cell goes to paintName(), which lets the style draw
 * the background and then draws the icon, the name and the note itself; the other columns keep the
 * stock painting. Both ways pass through initStyleOption(), where the column's ink and elision are
 * set. The name is cut by runs() into plain and matched stretches, drawn from left to right until
 * the cell is full. The delegate keeps no state between cells: the hit is read from the model on
 * each paint.
 */
#include "Disk_Sorvik/files/SearchTableDelegate.h"

#include "Disk_Sorvik/files/SearchResultsModel.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/PathText.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace sorvik {
namespace {

constexpr int kIconSide = 16;
constexpr int kGap = 7;
constexpr int kInset = 4;

// Copies the half-open stretch from..to. The bounds are not checked here: runs() clamps them to
// the name's length first.
QString scalars(const QList<uint> &all, std::int64_t from, std::int64_t to)
{
    QString text;
    for (std::int64_t i = from; i < to; ++i) {
        const auto scalar = static_cast<char32_t>(all[qsizetype(i)]);
        text += QString::fromUcs4(&scalar, 1);
    }
    return text;
}

} // namespace

// Walks the sorted ranges with a cursor that marks how far the name is already cut. "report" with
// {0,3} and {2,5} gives "repor" matched, since the second range starts again at the cursor, 3, and
// then "t" plain.
std::vector<SearchTableDelegate::Run> SearchTableDelegate::runs(const QString &name,
                                                                const std::vector<SearchItem::MatchRange> &ranges)
{
    // Counted in UCS-4 so that a character QString stores as a surrogate pair takes one position,
    // as it does in the ranges.
    const QList<uint> all = name.toUcs4();
    const auto count = std::int64_t(all.size());
    std::vector<SearchItem::MatchRange> ordered = ranges;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.lower < b.lower; });
    std::vector<Run> cut;
    // Drops empty stretches and joins neighbours of the same kind, so the runs alternate and none
    // is empty.
    const auto add = [&](std::int64_t from, std::int64_t to, bool matched) {
        if (to <= from)
            return;
        if (!cut.empty() && cut.back().matched == matched)
            cut.back().text += scalars(all, from, to);
        else
            cut.push_back({ scalars(all, from, to), matched });
    };
    std::int64_t cursor = 0;
    for (const auto &range : ordered) {
        // Both ends are held between the cursor and the name's end. With the cursor at 5, a range
        // {1,2} becomes 5..5: it adds nothing and the cursor does not move back.
        const std::int64_t low = std::min(std::max(range.lower, cursor), count);
        add(cursor, low, false);
        const std::int64_t high = std::min(std::max(range.upper, low), count);
        add(low, high, true);
        cursor = high;
    }
    // The tail after the last range; without ranges this is the whole name as one plain run.
    add(cursor, count, false);
    return cut;
}

void SearchTableDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int column = index.column();
    if (column == SearchResultsModel::where || column == SearchResultsModel::modified ||
        column == SearchResultsModel::kind) {
        option->palette.setColor(QPalette::Text, Theme::inkSecondary.resolve(lookOf(option->palette)));
    }
    // Elided in the middle, a long path still shows both its start and its last folders.
    if (column == SearchResultsModel::where)
        option->textElideMode = Qt::ElideMiddle;
}

void SearchTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == SearchResultsModel::name)
        return paintName(painter, option, index);
    QStyledItemDelegate::paint(painter, option, index);
}

void SearchTableDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The selection and hover background, without the style's own text and icon.
    cell.text.clear();
    cell.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const auto *model = qobject_cast<const SearchResultsModel *>(index.model());
    const SearchItem *hit = model ? model->item(index.row()) : nullptr;
    // With another model or no hit for the row, the cell stays at its background.
    if (!hit)
        return;
    painter->save();
    QRect area = option.rect.adjusted(kInset, 0, -kInset, 0);
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // center() rounds down, hence the + 1: in a row 24 high starting at 0 it is 11, so the icon
    // spans 4 to 19 with 4 pixels free on either side.
    const QRect iconBox(area.left(), area.center().y() - kIconSide / 2 + 1, kIconSide, kIconSide);
    icon.paint(painter, iconBox);
    area.setLeft(iconBox.right() + 1 + kGap);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink =
        selected ? option.palette.color(QPalette::HighlightedText) : Theme::ink.resolve(lookOf(option.palette));
    QFont plain = option.font;
    QFont bold = plain;
    bold.setWeight(QFont::DemiBold);
    const bool gone = index.data(SearchResultsModel::kGoneRole).toBool();
    painter->setPen(ink);
    int x = area.left();
    for (const auto &run : runs(QString::fromStdString(hit->name.display), hit->match)) {
        // Measured in the font the run is drawn in; the plain font's widths would let semibold
        // runs overlap the next one.
        const QFontMetrics metrics(run.matched ? bold : plain);
        const int room = area.right() - x;
        if (room <= 0)
            break;
        // Escaped run by run: the match ranges count the name's own characters.
        const QString shown = QString::fromStdString(PathText::shown(run.text.toStdString()));
        const QString text =
            metrics.horizontalAdvance(shown) > room ? metrics.elidedText(shown, Qt::ElideRight, room) : shown;
        painter->setFont(run.matched ? bold : plain);
        painter->drawText(QRect(x, area.top(), room, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += metrics.horizontalAdvance(text);
    }
    // The note takes what room the name leaves.
    const int noteRoom = area.right() - x - kGap;
    if (gone && noteRoom > 0) {
        const QFont noteFont = Typography::font(TextStyle::callout);
        painter->setFont(noteFont);
        painter->setPen(selected ? ink : Theme::inkSecondary.resolve(lookOf(option.palette)));
        painter->drawText(
            QRect(x + kGap, area.top(), noteRoom, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(noteFont).elidedText(QStringLiteral("Gone since the scan"), Qt::ElideRight, noteRoom));
    }
    // The painter is shared with the cells drawn next, so the pen and font set here must not
    // outlast this one.
    painter->restore();
}

} // namespace sorvik

#include "moc_SearchTableDelegate.cpp"
