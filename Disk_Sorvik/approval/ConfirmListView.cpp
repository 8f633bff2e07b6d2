/*
 * Turns mouse, keyboard and assistive input on the approval list into ticks. Each route ends in
 * activate, which lets the list model change the tick and then announces the line. A mouse click
 * needs a press and a release on the same target, remembered in m_pressed between the two events,
 * while Space and accessible actions go to activate directly.
 */
#include "Disk_Sorvik/approval/ConfirmListView.h"

#include "Disk_Sorvik/approval/ConfirmListDelegate.h"
#include "Disk_Sorvik/approval/ConfirmListModel.h"
#include "Disk_Sorvik/review/LineListAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace sorvik {
namespace {

// A header's box takes clicks a little around it, as a checkbox's label would.
constexpr int kBoxSlop = 4;

} // namespace

ConfirmListView::ConfirmListView(ConfirmListModel &list, QWidget *parent)
    : QListView(parent)
    , m_list(list)
    , m_delegate(new ConfirmListDelegate(list, this))
{
    LineListAccessible::install();
    setModel(&list);
    setItemDelegate(m_delegate);
    // Nothing is selected, but the current index still moves, and Space acts on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Lines differ in height; with uniform sizes the view would apply one line's size to all.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // follow the lines.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setObjectName(QStringLiteral("confirm.list"));
}

int ConfirmListView::naturalHeight(int width) const
{
    int total = 0;
    for (int row = 0; row < m_list.rowCount(); ++row)
        total += m_delegate->height(row, width, this);
    return total;
}

QRect ConfirmListView::boxRect(int row) const
{
    return m_delegate->boxRect(row, visualRect(m_list.index(row)), this);
}

void ConfirmListView::activate(int row)
{
    // The model checks this again; checking here keeps a line that cannot change from being
    // announced.
    if (!m_list.isActionable(row))
        return;
    m_list.activate(row);
    announce(row);
}

void ConfirmListView::announce(int row)
{
    // These flags name the states that may have changed, not their new values. Mixed is included
    // because a header can stand between ticked and unticked.
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    LineListAccessible::announce(this, row, changed);
}

// Nine model rows are reported as eight lines, and an empty model as zero rather than minus one.
int ConfirmListView::lineCount() const
{
    // The last line is the list's bottom margin.
    return std::max(0, m_list.rowCount() - 1);
}

QString ConfirmListView::lineText(int row, QAccessible::Text type) const
{
    if (type == QAccessible::Name)
        return m_list.accessibleLabel(row);
    if (type == QAccessible::Description && m_list.entry(row).kind == ConfirmListModel::Entry::Kind::header)
        return m_list.headerSummary(m_list.entry(row).section);
    return {};
}

QAccessible::Role ConfirmListView::lineRole(int row) const
{
    return m_list.accessibleRole(row);
}

QAccessible::State ConfirmListView::lineState(int row) const
{
    return m_list.accessibleState(row);
}

QStringList ConfirmListView::lineActions(int row) const
{
    if (!m_list.isActionable(row))
        return {};
    return { QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction() };
}

// Press and toggle do the same thing, so the action's name is ignored.
void ConfirmListView::doLineAction(int row, const QString &)
{
    activate(row);
}

int ConfirmListView::target(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !m_list.isActionable(index.row()))
        return -1;
    // A box spanning x 20 to 35 takes clicks from 16 to 39; the rest of the header is no target.
    if (m_list.entry(index.row()).kind == ConfirmListModel::Entry::Kind::header &&
        !boxRect(index.row()).adjusted(-kBoxSlop, -kBoxSlop, kBoxSlop, kBoxSlop).contains(pos))
        return -1;
    return index.row();
}

void ConfirmListView::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears the remembered line. The current line moves even when the line under
    // the pointer takes no clicks.
    m_pressed = event->button() == Qt::LeftButton ? target(event->position().toPoint()) : -1;
    if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
        setCurrentIndex(index);
    event->accept();
}

void ConfirmListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Taking the value and resetting it together means one press can serve one release at most.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && target(event->position().toPoint()) == pressed)
        activate(pressed);
    event->accept();
}

// Qt sends this event in place of the second press, so m_pressed has to be set here for the
// release that follows.
void ConfirmListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is a click of its own: it ticks back.
    mousePressEvent(event);
}

void ConfirmListView::mouseMoveEvent(QMouseEvent *event)
{
    const bool clickable = target(event->position().toPoint()) >= 0;
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void ConfirmListView::keyPressEvent(QKeyEvent *event)
{
    // Space on a header needs no box position, as it does not go through target. Other keys keep
    // the list's own navigation.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        activate(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace sorvik

#include "moc_ConfirmListView.cpp"
