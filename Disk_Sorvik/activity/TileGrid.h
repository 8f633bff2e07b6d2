#pragma once
// The row of tiles at the top of the activity page: three columns from 700 px of width, two from 440,
// else one; every tile of a row as tall as the tallest, each as wide as its column.

#include <QLayout>
#include <QList>

#include <vector>

namespace sorvik {

class TileGrid : public QLayout
{
    Q_OBJECT
public:
    static constexpr int kIdealWidth = 700;

    struct Row
    {
        int first = 0; // index of the row's first item
        int count = 0;
        int height = 0;
        bool operator==(const Row &) const = default;
    };

    explicit TileGrid(int spacing, QWidget *parent = nullptr);
    ~TileGrid() override;

    static int columns(double width);
    static double columnWidth(double width, int columns, int spacing);
    std::vector<Row> rows(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int itemHeight(QLayoutItem *item, int width) const;

    QList<QLayoutItem *> m_items;
};

} // namespace sorvik
