/*
 * Lays items out in equal columns whose number follows from the available width. arrange() does
 * the work for both measuring and placing: heightForWidth() runs it without touching the items,
 * and setGeometry() runs it again to move them, so the height promised and the height used come
 * from the same arithmetic. The size hints ask for the height at two columns and at one.
 */
#include "Disk_Sorvik/maintenance/AdaptiveGrid.h"

#include <QWidget>

#include <algorithm>

namespace sorvik {

AdaptiveGrid::AdaptiveGrid(int minimumColumn, int spacing, QWidget *parent)
    : QLayout(parent)
    , m_minimumColumn(minimumColumn)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGrid::~AdaptiveGrid()
{
    // The layout owns its items until takeAt() hands one to the caller. Deleting an item that
    // wraps a widget leaves the widget alone.
    for (QLayoutItem *item : m_items)
        delete item;
}

int AdaptiveGrid::columnsFor(int width, int minimumColumn, int spacing)
{
    // n columns need only n - 1 gaps, so one spacing is added to the width before dividing. With a
    // minimum of 200 and a spacing of 20, a width of 420 gives 440 / 220 = 2 columns and 419 gives
    // 1.
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

void AdaptiveGrid::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
}

QLayoutItem *AdaptiveGrid::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem *AdaptiveGrid::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize AdaptiveGrid::sizeHint() const
{
    const int width = 2 * m_minimumColumn + spacing();
    return { width, heightForWidth(width) };
}

QSize AdaptiveGrid::minimumSize() const
{
    return { m_minimumColumn, heightForWidth(m_minimumColumn) };
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void AdaptiveGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGrid::arrange(const QRect &rect, bool apply) const
{
    const int gap = spacing();
    const int columns = columnsFor(rect.width(), m_minimumColumn, gap);
    // The columns share the width left after the gaps: 500 wide with 2 columns and a gap of 20
    // gives 240 each. A remainder of the division stays free at the right, and the lower bound
    // keeps a very narrow rectangle from giving a zero or negative width.
    const int column = std::max(1, (rect.width() - (columns - 1) * gap) / columns);
    int top = rect.top();
    int height = 0;
    for (std::size_t start = 0; start < m_items.size(); start += std::size_t(columns)) {
        int rowHeight = 0;
        const std::size_t end = std::min(m_items.size(), start + std::size_t(columns));
        for (std::size_t i = start; i < end; ++i) {
            QLayoutItem *item = m_items[i];
            const int itemHeight = item->hasHeightForWidth() ? item->heightForWidth(column) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, itemHeight);
            if (apply) {
                const int left = rect.left() + int(i - start) * (column + gap);
                item->setGeometry(QRect(left, top, column, itemHeight));
            }
        }
        top += rowHeight + gap;
        // The gap is counted before each row except the first, so rows of 50 and 30 with a gap of
        // 10 give 90, and no items give 0.
        height += rowHeight + (start == 0 ? 0 : gap);
    }
    return height;
}

} // namespace sorvik
