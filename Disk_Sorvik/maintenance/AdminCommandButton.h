#pragma once
// For an administrator task the helper cannot run here: a button that copies the command to run it in a
// terminal, reading "Copied" for a moment after a click.

#include <QPushButton>

#include <chrono>

namespace sorvik {

class AdminCommandButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFeedback { 1500 };

    AdminCommandButton(const QString &command, QWidget *parent = nullptr,
                       std::chrono::milliseconds feedback = kFeedback);

    // Why the command is offered, as the button's help and in the tool's details.
    static QString helpText();
    QString command() const { return m_command; }
    bool showsCopied() const { return m_copied; }

private:
    void copy();
    void refreshTitle();

    QString m_command;
    std::chrono::milliseconds m_feedback;
    bool m_copied = false;
};

} // namespace sorvik
