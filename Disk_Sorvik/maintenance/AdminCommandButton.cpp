/*
 * Copies a fixed command to the clipboard on a click and confirms it in the button's title. copy()
 * sets m_copied and starts a single-shot timer that clears it again; both changes go through
 * refreshTitle(), which derives the title from that flag alone.
 */
#include "Disk_Sorvik/maintenance/AdminCommandButton.h"

#include "SorvikUI/controls/PointerCursor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace sorvik {

AdminCommandButton::AdminCommandButton(const QString &command, QWidget *parent, std::chrono::milliseconds feedback)
    : QPushButton(parent)
    , m_command(command)
    , m_feedback(feedback)
{
    setObjectName(QStringLiteral("optimize.copyCommand"));
    setToolTip(helpText());
    PointerCursor::apply(this);
    connect(this, &QPushButton::clicked, this, &AdminCommandButton::copy);
    refreshTitle();
}

QString AdminCommandButton::helpText()
{
    return QStringLiteral("This copy of Disk Sorvik isn’t installed. Copy the command and paste it in a terminal.");
}

// The timer has the button as its context object, so if the button is destroyed during the wait,
// the lambda does not run and cannot touch a deleted object.
void AdminCommandButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_command);
    m_copied = true;
    refreshTitle();
    // Every click starts its own wait; the first one to end puts the title back.
    QTimer::singleShot(m_feedback, this, [this] {
        m_copied = false;
        refreshTitle();
    });
}

void AdminCommandButton::refreshTitle()
{
    setText(showsCopied() ? QStringLiteral("Copied") : QStringLiteral("Copy Command"));
}

} // namespace sorvik

#include "moc_AdminCommandButton.cpp"
