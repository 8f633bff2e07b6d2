#include "Disk_Sorvik/review/TickListView.h"

#include "Disk_Sorvik/review/CleanReviewCheckbox.h"
#include "Disk_Sorvik/review/LineListAccessible.h"
#include "Disk_Sorvik/review/TickListDelegate.h"
#include "Disk_Sorvik/review/TickListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace sorvik {

TickListView::TickListView(TickListModel &model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new TickListDelegate(model, this))
{
    LineListAccessible::install();
    setModel(&model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    QAccessible::State changed;
    if (shown == TickRow::Part::chevron) {
        changed.expanded = true;
        changed.collapsed = true;
    } else if (shown != TickRow::Part::show) {
        changed.checked = true;
        changed.checkStateMixed = true;
    }
    LineListAccessible::announce(this, row, changed);
}

std::vector<std::pair<QString, TickRow::Part>> TickListView::actions(const TickRow &line)
{
    std::vector<std::pair<QString, TickRow::Part>> shown;
    if (line.tickable) {
        shown.emplace_back(QAccessibleActionInterface::toggleAction(), TickRow::Part::box);
        shown.emplace_back(QAccessibleActionInterface::pressAction(), TickRow::Part::row);
    }
    if (line.expanded)
        shown.emplace_back((*line.expanded ? tr("Hide %1") : tr("Show %1")).arg(line.title), TickRow::Part::chevron);
    if (line.hasShowButton)
        shown.emplace_back(tr("Show"), TickRow::Part::show);
    return shown;
}

int TickListView::lineCount() const
{
    return m_model.rowCount();
}

QString TickListView::lineText(int row, QAccessible::Text type) const
{
    const QModelIndex index = m_model.index(row);
    if (type == QAccessible::Name)
        return index.data(Qt::AccessibleTextRole).toString();
    if (type == QAccessible::Description)
        return index.data(Qt::ToolTipRole).toString();
    return {};
}

QAccessible::Role TickListView::lineRole(int) const
{
    return QAccessible::CheckBox;
}

QAccessible::State TickListView::lineState(int row) const
{
    const TickRow line = m_model.line(row);
    QAccessible::State state = CleanReviewCheckbox { line.state, {}, {} }.accessibleState(line.tickable);
    state.focusable = true;
    if (line.expanded) {
        state.expandable = true;
        state.expanded = *line.expanded;
        state.collapsed = !*line.expanded;
    }
    return state;
}

QStringList TickListView::lineActions(int row) const
{
    QStringList names;
    for (const auto &[name, part] : actions(m_model.line(row)))
        names << name;
    return names;
}

void TickListView::doLineAction(int row, const QString &action)
{
    for (const auto &[name, part] : actions(m_model.line(row)))
        if (name == action)
            return press(row, int(part));
}

QStringList TickListView::lineKeys(int row, const QString &action) const
{
    const TickRow line = m_model.line(row);
    for (const auto &[name, part] : actions(line)) {
        if (name != action)
            continue;
        switch (part) {
        case TickRow::Part::chevron:
            return { *line.expanded ? QStringLiteral("Left") : QStringLiteral("Right") };
        case TickRow::Part::show:
            return { QStringLiteral("Return") };
        default:
            return { QStringLiteral("Space") };
        }
    }
    return {};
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
    m_pressed = event->button() == Qt::LeftButton ? target(event->position().toPoint()) : std::pair { -1, 0 };
    if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
        setCurrentIndex(index);
    event->accept();
}

void TickListView::mouseReleaseEvent(QMouseEvent *event)
{
    const auto pressed = std::exchange(m_pressed, { -1, 0 });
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
    if (currentIndex().isValid() && key(currentIndex().row(), event->key())) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool TickListView::key(int row, int key)
{
    const TickRow line = m_model.line(row);
    switch (key) {
    case Qt::Key_Space:
        press(row, int(TickRow::Part::row));
        return true;
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (!line.expanded || *line.expanded)
            return false;
        press(row, int(TickRow::Part::chevron));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (line.expanded && *line.expanded) {
            press(row, int(TickRow::Part::chevron));
            return true;
        }
        // From a group's finding back to its group, as in a tree.
        if (key == Qt::Key_Left && line.kind == TickRow::Kind::item && line.indent > 0) {
            for (int above = row - 1; above >= 0; --above) {
                if (m_model.line(above).kind == TickRow::Kind::group) {
                    setCurrentIndex(m_model.index(above));
                    return true;
                }
            }
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!line.hasShowButton)
            return false;
        press(row, int(TickRow::Part::show));
        return true;
    default:
        return false;
    }
}

} // namespace sorvik

#include "moc_TickListView.cpp"
