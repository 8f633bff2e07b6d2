/*
 * Lays out a dot, a label and an amount in one line of fixed height, with a stretch that pushes
 * the amount to the trailing edge.
 */
#include "SorvikWidgetViews/panel/CategoryRow.h"

#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"

#include <QHBoxLayout>

namespace sorvik {

CategoryRow::CategoryRow(const QColor &dot, const QString &label, const QString &amount, const QColor &labelColor,
                         const QColor &amountColor, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(26);
    // Joins both texts, so a screen reader gets name and amount together from the row itself.
    setAccessibleName(label + QStringLiteral(", ") + amount);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_dot = new PanelSwatch(dot, this);
    line->addWidget(m_dot);
    line->addWidget(new PanelLabel(label, Typography::font(12), labelColor, this));
    line->addStretch(1);
    m_amount = new PanelLabel(amount, Typography::font(12, QFont::DemiBold), amountColor, this);
    // A shortened figure would mislead, so the amount is kept from eliding.
    m_amount->setElideMode(Qt::ElideNone);
    line->addWidget(m_amount);
}

} // namespace sorvik

#include "moc_CategoryRow.cpp"
