/*
 * Lays tiles out in rows of one to three equal columns and answers Qt's size questions about them.
 * rows() is the one place that splits the items into rows and measures them; heightForWidth() adds
 * its rows up and setGeometry() places the items by them, so both agree for a given width. The
 * layout owns its items, whose order in m_items is the order on the screen.
 */
#include "Disk_Sorvik/activity/TileGrid.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace sorvik {

TileGrid::TileGrid(int spacing, QWidget *parent)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

TileGrid::~TileGrid()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int TileGrid::columns(double width)
{
    if (width >= 700)
        return 3;
    return width >= 440 ? 2 : 1;
}

double TileGrid::columnWidth(double width, int columns, int spacing)
{
    return std::max((width - (columns - 1) * spacing) / columns, 0.0);
}

std::vector<TileGrid::Row> TileGrid::rows(int width) const
{
    const int c = columns(width);
    // Heights are measured at the whole-pixel width below the real one, because setGeometry()
    // gives a tile that width or one pixel more: 700 px with a spacing of 12 makes 225.33, so 225
    // here and tiles of 225, 226 and 225 px there.
    const int column = int(std::floor(columnWidth(width, c, spacing())));
    std::vector<Row> out;
    for (int first = 0; first < count(); first += c) {
        Row row { first, std::min(c, int(count()) - first), 0 };
        for (int i = first; i < first + row.count; ++i)
            row.height = std::max(row.height, itemHeight(m_items[i], column));
        out.push_back(row);
    }
    return out;
}

int TileGrid::itemHeight(QLayoutItem *item, int width) const
{
    // A hidden tile adds no height but keeps its cell.
    if (item->isEmpty())
        return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

void TileGrid::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *TileGrid::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int TileGrid::heightForWidth(int width) const
{
    const std::vector<Row> all = rows(width);
    int height = 0;
    for (const Row &row : all)
        height += row.height;
    // With no rows, size() - 1 would wrap round, hence the test.
    return all.empty() ? 0 : height + spacing() * int(all.size() - 1);
}

QSize TileGrid::sizeHint() const
{
    return { kIdealWidth, heightForWidth(kIdealWidth) };
}

QSize TileGrid::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    return { width, heightForWidth(width) };
}

void TileGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int c = columns(rect.width());
    const double column = columnWidth(rect.width(), c, spacing());
    int y = rect.top();
    for (const Row &row : rows(rect.width())) {
        for (int j = 0; j < row.count; ++j) {
            // Both edges are rounded from the exact column width, so rounding errors do not add up
            // across a row.
            const int left = rect.left() + int(std::lround(j * (column + spacing())));
            const int right = rect.left() + int(std::lround(j * (column + spacing()) + column));
            m_items[row.first + j]->setGeometry(QRect(left, y, right - left, row.height));
        }
        y += row.height + spacing();
    }
}

} // namespace sorvik

#include "moc_TileGrid.cpp"
