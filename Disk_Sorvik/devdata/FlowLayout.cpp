/*
 * Packs items greedily into lines by their size hints. rows() alone decides the breaks; measure()
 * turns its lines into a size and setGeometry() places the items from the same lines, so the
 * height given by heightForWidth() matches what is laid out at that width. The layout owns its
 * items from addItem() until takeAt() hands them back.
 */
#include "Disk_Sorvik/devdata/FlowLayout.h"

#include <algorithm>

namespace sorvik {

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    // Measuring and placing both leave margins out of account, so they have to stay zero.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

std::vector<FlowLayout::Row> FlowLayout::rows(const std::vector<QSize> &sizes, int maxWidth, int spacing)
{
    std::vector<Row> lines;
    Row line;
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSize size = sizes[std::size_t(i)];
        // The first item of a line is accepted at any width, so no line is ever empty. With widths
        // 50, 40 and 30, a spacing of 10 and a maxWidth of 100, the first two fill 50 + 10 + 40 =
        // 100 exactly and the third wraps.
        const bool fits = line.indices.empty() || maxWidth < 0 || line.width + spacing + size.width() <= maxWidth;
        if (!fits) {
            lines.push_back(std::move(line));
            // The move leaves the old width and height behind, so the line is reset before the
            // next item is added.
            line = {};
        }
        line.width += size.width() + (line.indices.empty() ? 0 : spacing);
        line.height = std::max(line.height, size.height());
        line.indices.push_back(i);
    }
    if (!line.indices.empty())
        lines.push_back(std::move(line));
    return lines;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, as callers walking a QLayout expect at its
    // end.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSize> FlowLayout::sizes() const
{
    std::vector<QSize> found;
    for (const QLayoutItem *item : m_items)
        found.push_back(item->sizeHint());
    return found;
}

QSize FlowLayout::measure(int maxWidth) const
{
    const auto lines = rows(sizes(), maxWidth, m_spacing);
    int width = 0;
    // Gaps lie only between lines: three lines with a line spacing of 8 add 16.
    int height = lines.empty() ? 0 : m_lineSpacing * int(lines.size() - 1);
    for (const Row &line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return { width, height };
}

QSize FlowLayout::sizeHint() const
{
    return measure(-1);
}

QSize FlowLayout::minimumSize() const
{
    QSize widest;
    for (const QSize &size : sizes())
        widest = widest.expandedTo(size);
    // The widest item sets the least width, and the height is what the lines need when wrapped at
    // that width.
    return { widest.width(), measure(widest.width()).height() };
}

int FlowLayout::heightForWidth(int width) const
{
    return measure(width).height();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const auto all = sizes();
    int top = rect.top();
    for (const Row &line : rows(all, rect.width(), m_spacing)) {
        int x = rect.left();
        for (const int index : line.indices) {
            const QSize size = all[std::size_t(index)];
            m_items[index]->setGeometry(QRect(QPoint(x, top + (line.height - size.height()) / 2), size));
            x += size.width() + m_spacing;
        }
        top += line.height + m_lineSpacing;
    }
}

} // namespace sorvik

#include "moc_FlowLayout.cpp"
