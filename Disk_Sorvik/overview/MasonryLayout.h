#pragma once
// The card grid's layout: below 760 px plus the spacing one column of full-width cards, from there two
// equal columns where each half-width card goes into the shorter column and each full-width card spans
// both below the taller one. Cards are measured anew at their width on every pass; a card that measures
// no height takes no place.

#include <QLayout>
#include <QPointer>

#include <vector>

class QParallelAnimationGroup;

namespace sorvik {

class MasonryLayout : public QLayout
{
    Q_OBJECT
public:
    static constexpr double kTwoColumnWidth = 760;

    explicit MasonryLayout(double spacing = 16, QWidget *parent = nullptr);
    ~MasonryLayout() override;

    void addWidget(QWidget *widget, bool fullWidth);
    void setFullWidth(QWidget *widget, bool fullWidth);
    // Puts the layout's widgets in this order; widgets it does not hold are ignored.
    void setOrder(const std::vector<QWidget *> &order);
    // The next placement moves the cards over this many milliseconds rather than at once.
    void animateNextPlacement(int milliseconds) { m_animateMs = milliseconds; }
    double gap() const { return m_spacing; }

    // 2 from 760 + spacing on, else 1.
    static int columnCount(double width, double spacing);

    struct Arrangement
    {
        std::vector<QRectF> frames; // one per item, in the layout's own coordinates (no margins)
        std::vector<bool> placed; // measured taller than half a pixel
        double height = 0;
    };
    // Where every item goes at this width (margins not included).
    Arrangement arrange(double width) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_entries.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    struct Entry
    {
        QLayoutItem *item = nullptr;
        bool fullWidth = false;
    };

    int horizontalMargins() const;
    int verticalMargins() const;
    void place(QLayoutItem *item, const QRect &target, QParallelAnimationGroup *moves, int duration);

    std::vector<Entry> m_entries;
    double m_spacing;
    int m_animateMs = 0;
    QPointer<QParallelAnimationGroup> m_moves;
};

} // namespace sorvik
