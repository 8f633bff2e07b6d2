/*
 * Lays out up to four items side by side, with column widths that depend only on the line's width
 * and spacing, never on the items. That is what makes separate lines align: equal inputs give
 * equal columns.
 */
#include "Disk_Sorvik/activity/AppColumns.h"

#include <algorithm>
#include <cmath>

namespace sorvik {

AppColumns::AppColumns(int spacing, QWidget *parent)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

AppColumns::~AppColumns()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

std::array<double, 4> AppColumns::columnWidths(double width, double spacing)
{
    const double gaps = 3 * spacing;
    // With 10 px spacing, a width of 540 leaves 342 free: the share stops at 84, the name lacks 12
    // px, and each value gives 6, becoming 78. At 500 the values stop at 64 and the name drops to
    // 258.
    const double free = width - 2 * kValue - gaps;
    const double share = std::min(std::max(free - kName, kShareMinimum), kShareMaximum);
    const double shortfall = std::max(share - free + kName, 0.0);
    const double value = std::max(kValue - shortfall / 2, kValueMinimum);
    const double name = std::max(width - 2 * value - gaps - share, 0.0);
    return { name, value, value, share };
}

void AppColumns::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *AppColumns::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int AppColumns::height() const
{
    int tallest = 0;
    for (QLayoutItem *item : m_items)
        tallest = std::max(tallest, item->sizeHint().height());
    return tallest;
}

QSize AppColumns::sizeHint() const
{
    return { int(3 * spacing() + 2 * kValue + kName + kShareMaximum), height() };
}

QSize AppColumns::minimumSize() const
{
    return { int(3 * spacing() + 2 * kValueMinimum + kShareMinimum), height() };
}

void AppColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const auto widths = columnWidths(rect.width(), spacing());
    double x = rect.left();
    for (int i = 0; i < std::min(int(m_items.size()), int(widths.size())); ++i) {
        QLayoutItem *item = m_items[i];
        const bool fills = item->expandingDirections() & Qt::Vertical;
        const int h = fills ? rect.height() : std::min(item->sizeHint().height(), rect.height());
        // Both edges are rounded from the exact position, so rounding errors do not add up across
        // the columns.
        const int left = int(std::lround(x));
        const int right = int(std::lround(x + widths[std::size_t(i)]));
        item->setGeometry(QRect(left, rect.top() + (rect.height() - h) / 2, right - left, h));
        x += widths[std::size_t(i)] + spacing();
    }
}

} // namespace sorvik

#include "moc_AppColumns.cpp"
