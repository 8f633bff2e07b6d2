#pragma once
// A pop-up menu of choices (a combo box) that reports the user's choice however it is made: a click or
// a key, and a screen reader's action on an item of the open list, which Qt's box only highlights. The
// program's own setCurrentIndex() is never reported as a choice.

#include <QComboBox>

namespace sorvik {

class ChoiceMenu : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceMenu(QWidget *parent = nullptr);

Q_SIGNALS:
    // The user chose the item at index (it is the current one now).
    void chosen(int index);

private:
    void takePickedItem();
};

} // namespace sorvik
