#pragma once
// The foot of a review sheet: a summary line with a note under it, then Cancel (which closes the sheet)
// and the sheet's own action, the one button that deletes; Return never presses it.

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace sorvik {

class TextLabel;

struct ReviewFooter
{
    // Object names of the parts, prefix + "summary", "cancel" and the given note and action names.
    struct Names
    {
        QString prefix;
        QString note;
        QString action;
    };

    ReviewFooter(QDialog *sheet, const Names &names, const QString &noteText, const QString &actionText);

    QWidget *bar = nullptr;
    TextLabel *summary = nullptr;
    TextLabel *note = nullptr;
    QPushButton *action = nullptr;
};

} // namespace sorvik
