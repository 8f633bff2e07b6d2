/*
 * Draws and describes a three-state check box that is not a widget, so a host widget can paint it
 * in any rectangle. The same state value feeds the painting, the Qt check state and the
 * accessibility flags, so a new state needs a case in each. A click leaves the state as it is: it
 * passes the next value to the callback, if there is one.
 */
#include "Disk_Sorvik/cleaning/CleanReviewCheckbox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace sorvik {

QSize CleanReviewCheckbox::size(const QWidget *widget)
{
    const QStyle *style = widget->style();
    return { style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget) };
}

void CleanReviewCheckbox::click() const
{
    if (set)
        set(valueAfterClick(state));
}

Qt::CheckState CleanReviewCheckbox::checkState() const
{
    switch (state) {
    case CleanReview::State::on:
        return Qt::Checked;
    case CleanReview::State::mixed:
        return Qt::PartiallyChecked;
    case CleanReview::State::off:
        break;
    }
    return Qt::Unchecked;
}

void CleanReviewCheckbox::paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const
{
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = rect;
    // initFrom copies hover and focus from the host widget; left in, they would highlight the box
    // whenever the host has them.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.state.setFlag(QStyle::State_Enabled, enabled);
    switch (state) {
    case CleanReview::State::on:
        option.state |= QStyle::State_On;
        break;
    case CleanReview::State::mixed:
        option.state |= QStyle::State_NoChange;
        break;
    case CleanReview::State::off:
        option.state |= QStyle::State_Off;
        break;
    }
    // initFrom chose the palette group from the host, which may be enabled while this box is not.
    if (!enabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}

QAccessible::State CleanReviewCheckbox::accessibleState(bool enabled) const
{
    QAccessible::State accessible;
    accessible.checkable = true;
    accessible.checked = state == CleanReview::State::on;
    accessible.checkStateMixed = state == CleanReview::State::mixed;
    accessible.disabled = !enabled;
    accessible.focusable = enabled;
    return accessible;
}

} // namespace sorvik
