#pragma once
// An exclusive group of checkable buttons standing for one choice (the segments of a segmented picker,
// the appearance tiles). chosen() follows the check, not the click: a click, the keyboard and a screen
// reader's toggle action all check a button, and each is heard alike. At most one button is checked.

#include <QButtonGroup>

namespace sorvik {

class ChoiceGroup final : public QButtonGroup
{
    Q_OBJECT
public:
    explicit ChoiceGroup(QObject *parent = nullptr);

    // Checks the button of id to show the owner's choice; announces nothing.
    void select(int id);

Q_SIGNALS:
    // The user checked the button of id; it was not checked before.
    void chosen(int id);

private:
    bool m_selecting = false;
};

} // namespace sorvik
