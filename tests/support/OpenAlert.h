#pragma once
// For view tests: the confirmation alert a view put up (a visible top-level message box), and its
// button with a given text.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace sorvik::test {

inline QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

inline QAbstractButton *alertButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace sorvik::test
