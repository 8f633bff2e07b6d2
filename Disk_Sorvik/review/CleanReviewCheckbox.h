#pragma once
// The tick box of the clean review and the approval panel: on, off, or mixed for a group whose items
// are partly ticked, filled with the accent colour when ticked. It shows the state it is given and
// reports a click through set: a click on an empty or mixed box ticks every item, a click on a full box
// unticks them all. Lists drawn by an item delegate paint it in their rows and pass it the clicks that
// land on it; assistive technologies read its label and state.

#include "SorvikKit/approvals/CleanReview.h"

#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace sorvik {

struct CleanReviewCheckbox
{
    static constexpr int kSide = 14;
    static constexpr double kRadius = 3.5;

    CleanReview::State state = CleanReview::State::off;
    // What assistive technologies call the box; it shows no text.
    QString label;
    std::function<void(bool)> set;

    // The value a click asks for: true from off and mixed, false from on.
    static bool valueAfterClick(CleanReview::State state) { return state != CleanReview::State::on; }
    // The state of a single item's box.
    static CleanReview::State of(bool ticked) { return ticked ? CleanReview::State::on : CleanReview::State::off; }
    // The box's size where widget draws it.
    static QSize size(const QWidget *widget);

    void click() const;
    Qt::CheckState checkState() const;
    // Draws the box into rect, dimmed when it cannot be changed.
    void paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const;
    // Checkable, checked or mixed, disabled when it cannot be changed.
    QAccessible::State accessibleState(bool enabled) const;
};

} // namespace sorvik
