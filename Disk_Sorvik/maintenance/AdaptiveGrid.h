#pragma once
// A grid of equal columns, as many as fit with each at least the minimum width, filled row by row; items
// sit at the top of their row, which is as high as its tallest item.

#include <QLayout>

#include <vector>

namespace sorvik {

class AdaptiveGrid : public QLayout
{
public:
    AdaptiveGrid(int minimumColumn, int spacing, QWidget *parent = nullptr);
    ~AdaptiveGrid() override;

    static int columnsFor(int width, int minimumColumn, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_minimumColumn;
    std::vector<QLayoutItem *> m_items;
};

} // namespace sorvik
