#pragma once
// Decides when the app ends. Closing the main window ends it, unless an approval is shown or waiting for
// the user, or a job that deletes (a cleanup, an uninstall, a maintenance run) is under way: the app then
// stays without a window, so the engine is not stopped part-way, and quits once nothing holds it. Quit
// asked for while something holds the app keeps the window, with the deletion's progress on it, until
// then.

#include <QObject>

#include <functional>

namespace sorvik {

class JobCenter;

class AppLifetime : public QObject
{
    Q_OBJECT
public:
    // True while an approval panel shows or a request waits for one.
    using ApprovalsPending = std::function<bool()>;

    explicit AppLifetime(JobCenter &jobs, QObject *parent = nullptr);

    // The approval panels register how to ask them; call reconsider() whenever their answer changes.
    void setApprovalsPending(ApprovalsPending pending) { m_approvalsPending = std::move(pending); }

    bool shouldTerminateAfterLastWindowClosed() const;
    // The main window was closed: quits now, or once nothing holds the app any more.
    void windowClosed();
    // The main window is shown again: nothing quits until it is closed again.
    void windowShown() { m_windowClosed = false; }
    // The user asked to quit. True when the app may quit now; otherwise it quits once nothing holds it.
    bool quitWhenFree();
    // The user came back (a later launch, a link): a quit asked for earlier no longer stands.
    void keepRunning();
    bool quitAsked() const { return m_quitAsked; }
    void reconsider();

Q_SIGNALS:
    void quitRequested();

private:
    bool deletingJobRuns() const;

    JobCenter &m_jobs;
    ApprovalsPending m_approvalsPending;
    bool m_windowClosed = false;
    bool m_quitAsked = false;
};

} // namespace sorvik
