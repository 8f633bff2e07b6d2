#pragma once
// Asks before a destructive action: a warning over the window that asked, "Cancel" first and the
// default (Return and Escape both cancel), the action's button last and in red. The action runs only
// when the user presses that button. A control asks one question at a time: asking again while its
// question is up brings that one forward, and once it is answered the control can ask anew.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace sorvik {

class ConfirmAlert
{
public:
    ConfirmAlert() = delete;

    // Window-modal over parent's window; over the active window when parent is absent; modal for the
    // whole app when there is none. Returns at once with the shown box (it deletes itself when closed),
    // or with parent's question still on screen, which keeps its own action.
    static QMessageBox *present(QWidget *parent, const QString &title, const QString &message, const QString &button,
                                std::function<void()> action);
    // The question parent asked that is on screen now, if any.
    static QMessageBox *showing(const QWidget *parent);
    // The box as present() shows it, not shown and not connected: for previews.
    static QMessageBox *make(QWidget *parent, const QString &title, const QString &message, const QString &button);
};

} // namespace sorvik
