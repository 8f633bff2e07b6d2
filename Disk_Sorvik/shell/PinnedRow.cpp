/*
 * A sidebar row that works as a button but is reported to screen readers as a list item. Clicks,
 * keys and the press action all end in the button's clicked signal, which is passed on as picked.
 * The row never marks itself: its owner changes the navigation and calls setSelected() when the
 * selection follows.
 */
#include "Disk_Sorvik/shell/PinnedRow.h"

#include "Disk_Sorvik/shell/SidebarRowPainter.h"
#include "SorvikUI/accessibility/AccessibleFactory.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/controls/PointerCursor.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace sorvik {
namespace {

// A row of the page list, as the sidebar's list reports its own: no check box, whose "checked" would say
// nothing of which page shows.
class PinnedRowAccessible : public QAccessibleWidget
{
public:
    explicit PinnedRowAccessible(PinnedRow *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isSelected();
        return state;
    }

    QStringList actionNames() const override
    {
        // Press is put ahead of the base class's actions, and only under the same enabled test
        // that doAction() makes, so a disabled row does not offer what it would not do.
        QStringList names = QAccessibleWidget::actionNames();
        if (row()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && row()->isEnabled())
            return row()->click();
        QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a PinnedRow.
    PinnedRow *row() const { return static_cast<PinnedRow *>(widget()); }
};

} // namespace

PinnedRow::PinnedRow(SidebarItem item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    // Before anything asks for the row's interface (naming it does), or the first row keeps Qt's own.
    installAccessibleInterface<PinnedRow, PinnedRowAccessible>();
    const auto title = sidebar::title(item);
    setText(QString::fromUtf8(title.data(), qsizetype(title.size())));
    setAccessibleName(text());
    connect(this, &QAbstractButton::clicked, this, &PinnedRow::picked);
    // Tab reaches the row, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PointerCursor::apply(this);
}

void PinnedRow::setSelected(bool selected)
{
    // Sidebar::follow() calls this for every pinned row at each change of selection; rows that
    // stay as they were must not announce a change or repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The flags in changed say which states changed, not their new values, so selected is set to
    // true even when the row is being unselected. The new value is read through state(), which is
    // why m_selected is updated first.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize PinnedRow::sizeHint() const
{
    return { 160, kHeight };
}

void PinnedRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SidebarRowPainter row;
    const auto symbol = sidebar::symbol(m_item);
    row.symbol = symbol;
    row.title = text();
    row.selected = m_selected;
    row.activeWindow = isActiveWindow();
    row.enabled = isEnabled();
    row.accentSymbol = false;
    row.radius = kRadius;
    row.focused = FocusRing::shows(this);
    row.paint(painter, rect(), this);
}

void PinnedRow::keyPressEvent(QKeyEvent *event)
{
    // Return picks the row as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PinnedRow::changeEvent(QEvent *event)
{
    // paintEvent() reads both the window's activation and the enabled state, so either change
    // needs a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace sorvik

#include "moc_PinnedRow.cpp"
