// "Quit & Reopen" end to end: the new instance, started with the running one's process id, waits for it
// to be gone before it takes its place, and never hands itself to the instance it replaces.

#include "tests/e2e/AppProcess.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// The process waits on another through a process descriptor.
bool waitsOnAProcess(qint64 pid)
{
    std::error_code error;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error).string() == "anon_inode:[pidfd]")
            return true;
    return false;
}

} // namespace

TEST(AppEndToEnd, RelaunchWaitsForTheInstanceItReplaces)
{
    test::AppProcess app;
    app.setPreference("DiskSorvikScanOnLaunch", "false");
    app.start();
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The main window is shown."))) << app.log().join('\n').toStdString();

    auto replacement = app.startAnother({ QStringLiteral("--replacing=%1").arg(app.pid()) });
    QDeadlineTimer deadline(test::AppProcess::kPatience.count());
    while (!waitsOnAProcess(replacement->processId()) && !deadline.hasExpired() &&
           replacement->state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_EQ(replacement->state(), QProcess::Running) << "it must not hand itself to the instance it replaces";
    ASSERT_TRUE(waitsOnAProcess(replacement->processId()));

    EXPECT_EQ(app.terminate(), 0) << app.log().join('\n').toStdString();
    QString log;
    deadline.setRemainingTime(test::AppProcess::kPatience.count());
    while (!log.contains(QStringLiteral("The main window is shown.")) && !deadline.hasExpired() &&
           replacement->state() == QProcess::Running) {
        replacement->waitForReadyRead(100);
        log += QString::fromUtf8(replacement->readAllStandardError());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("The main window is shown."))) << log.toStdString();
    ::kill(pid_t(replacement->processId()), SIGTERM);
    EXPECT_TRUE(replacement->waitForFinished(int(test::AppProcess::kPatience.count())));
    EXPECT_EQ(replacement->exitCode(), 0);
}
