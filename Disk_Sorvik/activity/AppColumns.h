#pragma once
// The four columns every line of the apps card shares, so the titles, the rows and the process rows
// line up at any width: the name, read and written values of 84 px and the share bar of 84 to 150 px.
// The name keeps at least 270 px while the value columns can give up to 20 px each; below that the name
// shrinks to nothing.

#include <QLayout>
#include <QList>

#include <array>

namespace sorvik {

class AppColumns : public QLayout
{
    Q_OBJECT
public:
    static constexpr double kValue = 84;
    static constexpr double kValueMinimum = 64;
    static constexpr double kShareMinimum = 84;
    static constexpr double kShareMaximum = 150;
    static constexpr double kName = 270;

    explicit AppColumns(int spacing, QWidget *parent = nullptr);
    ~AppColumns() override;

    // Name, read, written and share widths for a line of the given width.
    static std::array<double, 4> columnWidths(double width, double spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int height() const;

    QList<QLayoutItem *> m_items;
};

} // namespace sorvik
