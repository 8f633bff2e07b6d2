/*
 * Stacks rows in a vertical layout and paints the lines between them itself, in the gaps the
 * layout leaves. The lines are worked out from the rows' geometry at each paint, so no separator
 * widgets have to be kept in step with the rows.
 */
#include "Disk_Sorvik/settings/RowStack.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {

RowStack::RowStack(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(kSpacing);
}

void RowStack::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void RowStack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
    const QWidget *above = nullptr;
    for (int i = 0; i < m_rows->count(); ++i) {
        const QWidget *row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (above) {
            // bottom() is the last pixel inside the row, hence the 1. A row ending at 39 and the
            // next starting at 54 give (39 + 54 + 1) / 2 = 47, the middle of the 14 pixel gap.
            const int y = (above->geometry().bottom() + row->geometry().top() + 1) / 2;
            painter.drawLine(0, y, width(), y);
        }
        above = row;
    }
}

} // namespace sorvik

#include "moc_RowStack.cpp"
