#pragma once
// Items side by side at their own size, wrapping onto the next line when the width runs out; lines are
// left-aligned and items centred in their line's height. An item wider than the width stands alone.

#include <QLayout>

#include <vector>

namespace sorvik {

class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    // One line: the positions of its items, its width (gaps included) and its height.
    struct Row
    {
        std::vector<int> indices;
        int width = 0;
        int height = 0;
        bool operator==(const Row &) const = default;
    };

    FlowLayout(int spacing, int lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // The lines for items of these sizes within maxWidth (negative: no limit).
    static std::vector<Row> rows(const std::vector<QSize> &sizes, int maxWidth, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override;

private:
    std::vector<QSize> sizes() const;
    QSize measure(int maxWidth) const;

    int m_spacing;
    int m_lineSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace sorvik
