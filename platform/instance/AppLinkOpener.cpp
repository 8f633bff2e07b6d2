/*
 * Opens links from a thread pool: open() queues a job, and openNow() tries the running app's
 * socket before it starts a new process.
 */
#include "platform/instance/AppLinkOpener.h"

#include "platform/instance/RunningApp.h"
#include "shared/core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

namespace sorvik::platform {
namespace {

const Log &log()
{
    static const Log log("com.qetra.DiskSorvik", "links");
    return log;
}

} // namespace

AppLinkOpener::AppLinkOpener(std::string socketPath, QString appExecutable)
    : m_socketPath(std::move(socketPath))
    , m_appExecutable(std::move(appExecutable))
{ }

QString AppLinkOpener::appExecutable(const QString &programDirectory)
{
    // From /usr/local/libexec/disk-sorvik this gives /usr/local/bin/disk-sorvik.
    const QString beside = QDir::cleanPath(programDirectory + QStringLiteral("/../../bin/disk-sorvik"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral("/usr/bin/disk-sorvik");
}

void AppLinkOpener::open(const QString &url) const
{
    // The job captures copies instead of this, so the opener may be gone by the time it runs.
    QThreadPool::globalInstance()->start(
        [socketPath = m_socketPath, app = m_appExecutable, url] { openNow(socketPath, app, url); });
}

bool AppLinkOpener::openNow(const std::string &socketPath, const QString &appExecutable, const QString &url)
{
    // Anything but Delivered, a refusal included, goes on to starting the app. The listening check
    // comes first to spare the send when nobody is there.
    if (RunningApp::isListening(socketPath) && RunningApp::send(socketPath, { url }) == RunningApp::Delivery::Delivered)
        return true;
    if (QProcess::startDetached(appExecutable, { url }))
        return true;
    log().error("The app could not be started to open a link: " + appExecutable.toStdString());
    return false;
}

} // namespace sorvik::platform
