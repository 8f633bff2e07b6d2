/*
 * Hands links to the running app, or starts it, on one worker thread per request so callers do not
 * wait. Both open methods go through run(), which first clears away finished workers and then
 * starts a new one around deliver(). The mutex guards the list of workers, and each worker marks
 * its own end for joinFinished() to find.
 */
#include "platform/instance/AppOpener.h"

#include "platform/X11Preference.h"
#include "platform/instance/AppSocket.h"
#include "platform/instance/RunningApp.h"
#include "shared/core/Environment.h"
#include "shared/core/Log.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <pthread.h>
#include <unistd.h>

namespace sorvik::platform {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "links");
    return instance;
}

} // namespace

AppOpener::AppOpener(std::string app, std::optional<std::string> socketPath)
    : m_app(std::move(app))
    , m_socketPath(std::move(socketPath))
{ }

AppOpener::~AppOpener()
{
    std::lock_guard lock(m_mutex);
    // The workers use this object, so destruction waits for them all. Callbacks given to
    // openInBackground() can still run until then, and what they capture has to live that long.
    for (auto &worker : m_workers)
        worker->thread.join();
}

std::string AppOpener::appBeside(const std::string &libexecProgram)
{
    // Worked out on the text alone, without looking at the disk: /usr/libexec/disk-sorvik/monitor
    // gives /usr/bin/disk-sorvik.
    const std::filesystem::path program(libexecProgram);
    return (program.parent_path() / ".." / ".." / "bin" / "disk-sorvik").lexically_normal().string();
}

std::optional<std::string> AppOpener::currentSocketPath()
{
    const auto folder = AppSocket::folder(currentEnvironment(), ::geteuid());
    // Without a socket path deliver() goes straight to starting the app.
    if (!folder)
        return std::nullopt;
    return AppSocket::socketPath(*folder);
}

void AppOpener::open(const std::string &link)
{
    run([this, link] { deliver(link, {}); });
}

void AppOpener::openInBackground(const std::string &link, std::function<void(bool delivered)> delivered)
{
    // The callback runs on the worker thread, not the caller's. The background option matters only
    // when the app has to be started; a running one is sent just the link.
    run([this, link, delivered = std::move(delivered)] {
        delivered(deliver(link, { QString::fromLatin1(kBackgroundOption) }));
    });
}

void AppOpener::run(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    joinFinished();
    auto worker = std::make_unique<Worker>();
    // The worker lives on the heap, so this pointer stays valid when the vector moves its
    // elements.
    Worker *raw = worker.get();
    worker->thread = std::thread([work = std::move(work), raw] {
        pthread_setname_np(pthread_self(), "sorvik-link");
        work();
        // Has to be the last step: once it is set, joinFinished() may join the thread and destroy
        // the worker.
        raw->finished = true;
    });
    m_workers.push_back(std::move(worker));
}

// Expects the caller to hold m_mutex, as run() does. It joins only workers that are done, so a new
// link does not wait for a slow earlier one.
void AppOpener::joinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (!(*it)->finished) {
            ++it;
            continue;
        }
        (*it)->thread.join();
        it = m_workers.erase(it);
    }
}

bool AppOpener::deliver(const std::string &link, const QStringList &startOptions) const
{
    // A quick look first: waiting out the whole hand-over time only to learn that no app runs would
    // keep the user waiting for the window.
    if (!m_socketPath || !RunningApp::isListening(*m_socketPath))
        return startApp(link, startOptions);
    // The app may have ended since the quick look, so NotRunning still leads to a start. After a
    // refusal an app is there, and the link is given up with a log entry instead.
    switch (RunningApp::send(*m_socketPath, { QString::fromStdString(link) })) {
    case RunningApp::Delivery::Delivered:
        return true;
    case RunningApp::Delivery::NotRunning:
        return startApp(link, startOptions);
    case RunningApp::Delivery::Refused:
        log().error("The running app did not take the link " + link);
        return false;
    }
    return false;
}

bool AppOpener::startApp(const std::string &link, const QStringList &startOptions) const
{
    // Detached: the app outlives this program and is not our child to wait for. It runs on the
    // platform the user chose, not the one this program picked for itself.
    QProcess process;
    process.setProgram(QString::fromStdString(m_app));
    process.setArguments(startOptions + QStringList { QString::fromStdString(link) });
    process.setProcessEnvironment(X11Preference::childEnvironment());
    // The member form is used because the static startDetached() takes no environment.
    if (process.startDetached())
        return true;
    log().error("Could not start the app to open " + link);
    return false;
}

} // namespace sorvik::platform
