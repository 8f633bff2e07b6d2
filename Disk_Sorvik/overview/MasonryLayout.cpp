/*
 * Arranges items in one or two columns, each with its own height, and can glide them to new
 * places. The arrange method does the sums for a given width and serves both heightForWidth and
 * setGeometry, so the height asked for and the places given agree. It measures the items, hands
 * those with a height to MasonryPlacement and maps the slots back to their entries. Items are
 * handed over in the order of m_entries; changing that order or a full-width flag invalidates the
 * layout, and the next setGeometry applies it.
 */
#include "Disk_Sorvik/overview/MasonryLayout.h"

#include "SorvikKit/overview/MasonryPlacement.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace sorvik {

MasonryLayout::MasonryLayout(double spacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

MasonryLayout::~MasonryLayout()
{
    // The layout owns its items, but deleting a widget's item leaves the widget itself alive.
    for (const Entry &entry : m_entries)
        delete entry.item;
}

int MasonryLayout::columnCount(double width, double spacing)
{
    // The gap is part of the limit, so each of two columns is at least half of kTwoColumnWidth
    // wide.
    return width >= kTwoColumnWidth + spacing ? 2 : 1;
}

void MasonryLayout::addWidget(QWidget *widget, bool fullWidth)
{
    // The base call comes first: it ends in addItem, which creates the entry that setFullWidth
    // then looks up.
    QLayout::addWidget(widget);
    setFullWidth(widget, fullWidth);
}

void MasonryLayout::addItem(QLayoutItem *item)
{
    m_entries.push_back({ item, false });
    invalidate();
}

QLayoutItem *MasonryLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[std::size_t(index)].item : nullptr;
}

QLayoutItem *MasonryLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_entries[std::size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    invalidate();
    // The item now belongs to the caller.
    return item;
}

void MasonryLayout::setFullWidth(QWidget *widget, bool fullWidth)
{
    for (Entry &entry : m_entries) {
        if (entry.item->widget() == widget && entry.fullWidth != fullWidth) {
            entry.fullWidth = fullWidth;
            invalidate();
        }
    }
}

void MasonryLayout::setOrder(const std::vector<QWidget *> &order)
{
    std::vector<Entry> sorted;
    for (QWidget *widget : order) {
        // Found entries leave m_entries, so a widget listed twice is placed once; unknown widgets
        // are skipped.
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [widget](const Entry &entry) { return entry.item->widget() == widget; });
        if (found != m_entries.end()) {
            sorted.push_back(*found);
            m_entries.erase(found);
        }
    }
    // Entries not named keep their relative order at the end: A B C D with the order C, A becomes
    // C A B D.
    sorted.insert(sorted.end(), m_entries.begin(), m_entries.end());
    m_entries = std::move(sorted);
    invalidate();
}

MasonryLayout::Arrangement MasonryLayout::arrange(double width) const
{
    const int columns = columnCount(width, m_spacing);
    const double columnWidth = columns == 2 ? (width - m_spacing) * 0.5 : width;
    Arrangement out;
    std::vector<MasonryItem> items;
    std::vector<std::size_t> placedIndex;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        const bool full = columns == 1 || entry.fullWidth;
        const double proposed = full ? width : columnWidth;
        double height = 0;
        if (!entry.item->isEmpty()) {
            // Rounded down, so wrapped text is never measured at a greater width than it is
            // offered.
            const int w = int(std::floor(proposed));
            height = entry.item->hasHeightForWidth() ? entry.item->heightForWidth(w) : entry.item->sizeHint().height();
        }
        // Every entry gets a frame and a placed flag, even without a height, because setGeometry
        // reads both by the entry's index.
        out.frames.emplace_back(0, 0, proposed, 0);
        out.placed.push_back(height > 0.5);
        if (height > 0.5) {
            items.push_back({ full, height });
            placedIndex.push_back(i);
        }
    }
    const auto placement = MasonryPlacement::place(items, columns, m_spacing);
    // placedIndex leads from slot to entry: if the second of three entries is empty it holds 0 and
    // 2, and slot 1 goes to frame 2.
    for (std::size_t k = 0; k < placedIndex.size(); ++k) {
        const MasonrySlot &slot = placement.places[k];
        QRectF &frame = out.frames[placedIndex[k]];
        // With two columns, width 816 and spacing 16, columns are 400 wide and the second starts
        // at 416.
        frame.moveTo(slot.column == 1 ? columnWidth + m_spacing : 0, slot.y);
        frame.setHeight(items[k].height);
    }
    out.height = placement.height;
    return out;
}

int MasonryLayout::horizontalMargins() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right();
}

int MasonryLayout::verticalMargins() const
{
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom();
}

int MasonryLayout::heightForWidth(int width) const
{
    return int(std::ceil(arrange(width - horizontalMargins()).height)) + verticalMargins();
}

QSize MasonryLayout::sizeHint() const
{
    // Asked without a width, the grid answers for the narrowest two-column width.
    const int width = int(std::ceil(kTwoColumnWidth + m_spacing)) + horizontalMargins();
    return { width, heightForWidth(width) };
}

QSize MasonryLayout::minimumSize() const
{
    int width = 0;
    for (const Entry &entry : m_entries)
        if (!entry.item->isEmpty())
            width = std::max(width, entry.item->minimumSize().width());
    // The width is that of the most demanding item; the height sets no lower limit.
    return { width + horizontalMargins(), 0 };
}

void MasonryLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Arrangement arrangement = arrange(area.width());
    // An old run left going would keep overwriting the new places. Stopped, it leaves the widgets
    // where they are, and place starts from there.
    if (m_moves)
        m_moves->stop();
    // The duration is used up by one pass, so later ones, such as those from resizing, move the
    // items at once unless it is set again.
    const int duration = std::exchange(m_animateMs, 0);
    QParallelAnimationGroup *moves = duration > 0 ? new QParallelAnimationGroup(this) : nullptr;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QRectF &frame = arrangement.frames[i];
        // A card that takes no place waits at the corner with no height.
        const QRect target = arrangement.placed[i] ? QRectF(area.topLeft() + frame.topLeft(), frame.size()).toRect()
                                                   : QRect(area.topLeft(), QSize(int(frame.width()), 0));
        place(m_entries[i].item, target, moves, duration);
    }
    if (moves) {
        m_moves = moves;
        moves->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MasonryLayout::place(QLayoutItem *item, const QRect &target, QParallelAnimationGroup *moves, int duration)
{
    QWidget *widget = item->widget();
    // A widget with an empty geometry has no meaningful starting place, so it appears at its
    // target instead of growing towards it.
    if (!moves || !widget || widget->geometry() == target || widget->geometry().isEmpty()) {
        item->setGeometry(target);
        return;
    }
    // Parented to the group, so it is deleted along with it when the run stops.
    auto *move = new QPropertyAnimation(widget, "geometry", moves);
    move->setDuration(duration);
    move->setStartValue(widget->geometry());
    move->setEndValue(target);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    moves->addAnimation(move);
}

} // namespace sorvik

#include "moc_MasonryLayout.cpp"
