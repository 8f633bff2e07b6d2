#pragma once
// One line of a review list with tick boxes (the Safe to Clean review, the Trash review sheet): a
// folder or category header, a collapsible group, or one item. The list's model describes each line
// with one of these; the delegate draws it and the view turns clicks into the model's actions.

#include "SorvikKit/approvals/CleanReview.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace sorvik {

struct TickRow
{
    enum class Kind { header, group, item };
    // Where a click landed: the tick box, the group's disclosure chevron, the header's Show button, or
    // anywhere else on the line.
    enum class Part { box, chevron, show, row };

    Kind kind = Kind::item;
    CleanReview::State state = CleanReview::State::off;
    // A line that cannot be ticked (a lossy path) shows a dimmed box and takes no clicks.
    bool tickable = true;
    int indent = 0;
    QIcon icon;
    QString title;
    // A tag after the title ("Excluded").
    QString tag;
    // A second line under the title; one line when empty.
    QString detail;
    QString size;
    // The day column of the Trash sheet; absent where the list has none.
    std::optional<QString> day;
    // Groups only: whether the chevron points down.
    std::optional<bool> expanded;
    bool hasShowButton = false;
    QString boxLabel;
    QString accessibleLabel;
    QString toolTip;
    // The full path a line's menu shows in Files or copies; empty on lines without a menu.
    QString menuPath;
};

} // namespace sorvik
