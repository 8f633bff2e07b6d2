#pragma once
// One category with an amount, as the panel's pages list them: its colour dot, its name and, at the
// trailing edge, the amount in semibold; 26 px tall and read as one element.

#include <QColor>
#include <QWidget>

namespace sorvik {

class PanelLabel;
class PanelSwatch;

class CategoryRow : public QWidget
{
    Q_OBJECT
public:
    CategoryRow(const QColor &dot, const QString &label, const QString &amount, const QColor &labelColor,
                const QColor &amountColor, QWidget *parent = nullptr);

    PanelSwatch *dot() const { return m_dot; }
    PanelLabel *amount() const { return m_amount; }

private:
    PanelSwatch *m_dot;
    PanelLabel *m_amount;
};

} // namespace sorvik
