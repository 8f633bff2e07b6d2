#include "Disk_Sorvik/shell/PinnedRow.h"

#include "Disk_Sorvik/shell/SidebarRowPainter.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/controls/PointerCursor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace sorvik {

PinnedRow::PinnedRow(SidebarItem item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    const auto title = sidebar::title(item);
    setText(QString::fromUtf8(title.data(), qsizetype(title.size())));
    setAccessibleName(text());
    // Checked is how assistive technologies learn that the row is the selected one.
    setCheckable(true);
    connect(this, &QAbstractButton::clicked, this, &PinnedRow::picked);
    // A screen reader toggles the check rather than clicking: the check keeps showing the selection, and
    // checking the row asks for its page as a click does.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == m_selected)
            return;
        setChecked(m_selected);
        if (on)
            Q_EMIT picked();
    });
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PointerCursor::apply(this);
}

void PinnedRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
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
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace sorvik

#include "moc_PinnedRow.cpp"
