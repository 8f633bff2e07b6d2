/*
 * Draws a three-state checkbox and describes it to assistive technologies, without being a widget
 * itself. Painting, the Qt check state and the accessible state are all derived from the same
 * state field, so they agree. A click only passes the next value to the set callback and leaves
 * that field as it is.
 */
#include "Disk_Sorvik/review/CleanReviewCheckbox.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QWidget>

namespace sorvik {

QSize CleanReviewCheckbox::size(const QWidget *)
{
    return { kSide, kSide };
}

void CleanReviewCheckbox::click() const
{
    // Without a callback a click does nothing.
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
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(0.45);
    const Look look = lookOf(widget);
    // The half-pixel inset centres the 1-wide outline on whole pixels and keeps it inside the
    // rect.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (state == CleanReview::State::off) {
        painter.setPen(QPen(Theme::inkSecondary.resolve(look, 0.55), 1));
        painter.setBrush(Theme::tileFill.resolve(look));
        painter.drawRoundedRect(box, kRadius, kRadius);
        // This early return needs its own restore to balance the save above.
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent.resolve(look));
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    const double s = box.width() / 2;
    if (state == CleanReview::State::mixed) {
        painter.drawLine(QPointF(c.x() - s * 0.5, c.y()), QPointF(c.x() + s * 0.5, c.y()));
    } else {
        // Offsets are fractions of half the box width: with s = 8 the tick's low point lies 0.96
        // left of and 3.2 below the centre.
        const QPointF tick[] = { { c.x() - s * 0.5, c.y() + s * 0.02 },
                                 { c.x() - s * 0.12, c.y() + s * 0.4 },
                                 { c.x() + s * 0.52, c.y() - s * 0.38 } };
        painter.drawPolyline(tick, 3);
    }
    painter.restore();
}

QAccessible::State CleanReviewCheckbox::accessibleState(bool enabled) const
{
    QAccessible::State accessible;
    accessible.checkable = true;
    // A mixed box is reported as not checked, with only the mixed flag set.
    accessible.checked = state == CleanReview::State::on;
    accessible.checkStateMixed = state == CleanReview::State::mixed;
    accessible.disabled = !enabled;
    accessible.focusable = enabled;
    return accessible;
}

} // namespace sorvik
