#pragma once
// Return (or Enter) on a focused push or tool button presses it, as Space does, in every window of the
// program: a dialog's default button and a window's Return shortcut do not take the key from it. Return
// anywhere else is left to the window, so Return in a list still never runs a sheet's action.

#include <QObject>

namespace sorvik {

class ReturnPressesButton : public QObject
{
    Q_OBJECT
public:
    // Once per application, after it is made.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace sorvik
