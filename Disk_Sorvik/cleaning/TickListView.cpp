/*
 * Turns mouse and keyboard input on a list of lines into presses of a line's parts, which the
 * model carries out. A mouse press records the row and part under the pointer, and the release
 * acts if it ends on the same pair. Both the mouse and Space go through press, which drops rows
 * out of range and parts that take no click. Drawing and the division of a line into parts belong
 * to the delegate.
 */
#include "Disk_Sorvik/cleaning/TickListView.h"

#include "Disk_Sorvik/cleaning/TickListDelegate.h"
#include "Disk_Sorvik/cleaning/TickListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace sorvik {

TickListView::TickListView(TickListModel &model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new TickListDelegate(model, this))
{
    setModel(&model);
    setItemDelegate(m_delegate);
    // Nothing is ever selected; the current index alone marks the line that Space acts on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive just while a button is held, and the cursor would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void TickListView::press(int row, int part)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    const TickRow line = m_model.line(row);
    const auto shown = static_cast<TickRow::Part>(part);
    // Boxes that cannot be ticked, and lines without other uses, take no clicks.
    if (!line.tickable && (shown == TickRow::Part::box || shown == TickRow::Part::row))
        return;
    m_model.press(row, shown);
}

std::pair<int, int> TickListView::target(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return { -1, 0 };
    const TickRow line = m_model.line(index.row());
    return { index.row(), int(TickListDelegate::partAt(line, visualRect(index), pos)) };
}

void TickListView::mousePressEvent(QMouseEvent *event)
{
    // Another button stores row -1, so its release does nothing.
    m_pressed = event->button() == Qt::LeftButton ? target(event->position().toPoint()) : std::pair { -1, 0 };
    if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
        setCurrentIndex(index);
    event->accept();
}

void TickListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The record is cleared before the press runs, so one mouse press can act at most once.
    const auto pressed = std::exchange(m_pressed, { -1, 0 });
    // Pressing the box of row 3 and releasing elsewhere on row 3 gives pairs with different parts,
    // so nothing happens; the user can back out by dragging away.
    if (event->button() == Qt::LeftButton && pressed.first >= 0 && target(event->position().toPoint()) == pressed)
        press(pressed.first, pressed.second);
    event->accept();
}

void TickListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is a click of its own: it ticks back.
    mousePressEvent(event);
}

void TickListView::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void TickListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        press(currentIndex().row(), int(TickRow::Part::row));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace sorvik
