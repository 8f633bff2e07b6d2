#pragma once
// Hides a card's control while the grid is edited: it keeps its place (the card does not change size),
// takes no clicks and is gone from assistive technologies; afterwards it is back as it was.

class QWidget;

namespace sorvik {

class EditingFlag;

class HiddenWhileEditing
{
public:
    HiddenWhileEditing() = delete;

    // For controls the card otherwise always shows.
    static void apply(QWidget *control, const EditingFlag &editing);
};

} // namespace sorvik
