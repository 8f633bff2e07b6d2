/*
 * Measures, paints and handles rows of an item view, with one group of leftovers per row. Sizing,
 * painting and tooltips each fetch the group from the index through the model's group role and
 * build a RowLayout from it, so the row height, the drawn text and the tooltip areas agree. A
 * click goes to the model as a check state change, and painting reads that state back from the
 * index. Nothing about a row is kept between calls.
 */
#include "Disk_Sorvik/apps/LeftoverGroupDelegate.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/apps/LeftoversModel.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <vector>

namespace sorvik {
namespace {

constexpr int kPadding = 10;
constexpr int kBoxGap = 10;
constexpr int kLineGap = 4;
// Added to kLineGap above every item line, so items stand 6 pixels apart while title and status
// are 4 apart.
constexpr int kItemGap = 2;
constexpr int kMinGap = 12;

using Group = DeletedAppLeftovers::Group;

// Gives null when the role holds no group, which the callers test for. The pointer is not owned
// here, so it is fetched anew on each call and not stored.
const Group *groupOf(const QModelIndex &index)
{
    return index.data(LeftoversModel::kGroupRole).value<const Group *>();
}

// Shared by RowLayout, which measures the title's height, and paint, which draws it; a different
// font in one of them would make the text miss its rectangle.
QFont titleFont()
{
    return AppsLabels::font(TextStyle::body, QFont::Medium);
}

// Where the parts of a row go.
struct RowLayout
{
    QRect box;
    QRect title;
    QRect status;
    std::vector<QRect> items;

    // Works downwards from the top padding, with y as the top of the next line. Text starts after
    // the box column even when no box is drawn, so titles line up across all rows.
    RowLayout(const QRect &row, const Group &group, const QWidget *widget)
    {
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
        const int titleHeight = QFontMetrics(titleFont()).height();
        const int statusHeight = QFontMetrics(Typography::font(TextStyle::callout)).height();
        const int itemHeight = QFontMetrics(Typography::font(TextStyle::caption)).height();
        const int left = row.left() + side + kBoxGap;
        int y = row.top() + kPadding;
        // Centres the square box on the title line: with a title 20 high and a box of 16 it starts
        // 2 pixels below the title's top.
        box = QRect(row.left(), y + (titleHeight - side) / 2, side, side);
        title = QRect(left, y, row.right() - left, titleHeight);
        y += titleHeight + kLineGap;
        status = QRect(left, y, row.right() - left, statusHeight);
        y += statusHeight;
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            y += kLineGap + kItemGap;
            items.emplace_back(left, y, row.right() - left, itemHeight);
            y += itemHeight;
        }
    }

    // Lays the group out in a dummy row and reads where the last line ends. The width of 400 has
    // no effect on the result, because lines are cut to fit and never wrapped.
    static int height(const Group &group, const QWidget *widget)
    {
        const RowLayout layout(QRect(0, 0, 400, 0), group, widget);
        const int bottom = layout.items.empty() ? layout.status.bottom() : layout.items.back().bottom();
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1. With line
        // heights of 20, 16 and 14, a single item covers 56 to 69, which gives a height of 80.
        return bottom + 1 + kPadding;
    }
};

// A line with a text at the leading edge (cut in the middle when needed) and a size at the trailing one.
void drawLine(QPainter *painter, const QRect &area, const QFont &font, const QColor &color, const QString &left,
              const QString &right, const QString &note = {}, const QColor &noteColor = {})
{
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int rightWidth = metrics.horizontalAdvance(right);
    const int noteWidth = note.isEmpty() ? 0 : metrics.horizontalAdvance(note) + 8;
    // The size and the note keep their full width and the left text gets the rest: in an area of
    // 300 with a size of 50 and a note of 38, 200 remain. The floor of 0 covers rows too narrow
    // for that.
    const int leftWidth = std::max(0, area.width() - rightWidth - kMinGap - noteWidth);
    const QString shown = metrics.elidedText(left, Qt::ElideMiddle, leftWidth);
    painter->setPen(color);
    painter->drawText(QRect(area.left(), area.top(), leftWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown);
    if (!note.isEmpty()) {
        painter->setPen(noteColor);
        // Placed after the text as drawn, not after the room kept for it, so the note stays beside
        // a short path. The 8 is the gap already counted in noteWidth.
        painter->drawText(
            QRect(area.left() + metrics.horizontalAdvance(shown) + 8, area.top(), noteWidth, area.height()),
            Qt::AlignLeft | Qt::AlignVCenter, note);
    }
    painter->setPen(color);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, right);
}

} // namespace

LeftoverGroupDelegate::LeftoverGroupDelegate(std::string home, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_home(std::move(home))
{ }

// The hold reason comes first, so a held group never shows its date. A group with no known change
// time gets the plain line.
QString LeftoverGroupDelegate::status(const Group &group)
{
    if (group.held)
        return qtText(group.held->detail);
    if (!group.lastChanged())
        return tr("Can be deleted");
    return tr("Last changed %1").arg(qtText(Format::ago(group.lastChanged())));
}

// An index without a group gets height 0, matching paint, which draws nothing for it.
QSize LeftoverGroupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Group *group = groupOf(index);
    return { option.rect.width(), group ? RowLayout::height(*group, option.widget) : 0 };
}

void LeftoverGroupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Group *group = groupOf(index);
    if (!group)
        return;
    // The view uses one painter for many rows, so the fonts and pens set below must not leak into
    // the next one.
    painter->save();
    const Look look = lookOf(option.palette);
    const QColor ink = Theme::ink.resolve(look);
    const QColor secondary = Theme::inkSecondary.resolve(look);
    const RowLayout layout(option.rect, *group, option.widget);
    const bool deletable = AppsStore::isDeletable(*group);

    // Every group starts under a divider.
    painter->setPen(Theme::canvasLine.resolve(look));
    painter->drawLine(option.rect.topLeft(), option.rect.topRight());

    // A group that cannot be deleted gets no box at all, not a disabled one; its column stays
    // empty.
    if (deletable) {
        QStyleOptionButton box;
        box.rect = layout.box;
        box.state = QStyle::State_Enabled |
            (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        if (option.state & QStyle::State_HasFocus)
            box.state |= QStyle::State_HasFocus;
        box.palette = option.palette;
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }
    drawLine(painter, layout.title, titleFont(), ink, qtText(group->bundleId),
             qtText(Format::bytes(group->allocatedBytes)));
    painter->setFont(Typography::font(TextStyle::callout));
    painter->setPen(secondary);
    painter->drawText(layout.status, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(status(*group), Qt::ElideRight, layout.status.width()));
    for (std::size_t i = 0; i < group->items.size(); ++i) {
        const auto &item = group->items[i];
        // Marks only the exceptions in a deletable group. Where nothing can be deleted, the note
        // would repeat on every line.
        const bool stays = deletable && !item.offered;
        drawLine(painter, layout.items[i], Typography::font(TextStyle::caption), secondary,
                 qtText(PathText::tilde(item.path.display, m_home)), qtText(Format::bytes(item.allocatedBytes)),
                 stays ? tr("Stays") : QString(), Theme::muted.resolve(look));
    }
    painter->restore();
}

bool LeftoverGroupDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                        const QModelIndex &index)
{
    // Reported as handled so that the view does not go on to treat the double click as a request
    // to edit.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    // Acts on the release of the left button; presses, keys and other buttons are left to the
    // view.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    // The whole row takes the click; a group with nothing to delete ignores it.
    if (model->flags(index) & Qt::ItemIsUserCheckable)
        model->setData(index, {}, Qt::CheckStateRole);
    return true;
}

// Rebuilds the layout paint used, then looks for the item line under the pointer. A row without a
// group and any other kind of help go to the base class.
bool LeftoverGroupDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const Group *group = groupOf(index);
    if (!group || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RowLayout layout(option.rect, *group, option.widget);
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        if (layout.items[i].contains(event->pos())) {
            QToolTip::showText(event->globalPos(), qtText(PathText::shown(group->items[i].path.display)), view);
            return true;
        }
    }
    // Over the title, the status or a gap, the tip of an item line just left is taken down, and
    // returning true keeps the base class from showing one of its own.
    QToolTip::hideText();
    return true;
}

} // namespace sorvik

#include "moc_LeftoverGroupDelegate.cpp"
