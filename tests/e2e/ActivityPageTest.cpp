// The Disk activity page end to end, measuring the real system: its reads run on the app's activity
// thread while the page is shown and stop once another page replaces it. The thread's count of bytes
// read through system calls (/proc/<pid>/task/<tid>/io) shows both, since every sample reads /proc.

#include "tests/e2e/AppProcess.h"
#include "tests/e2e/Eventually.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

constexpr const char *kThread = "sorvik-activity";

std::optional<std::filesystem::path> threadNamed(qint64 pid, const std::string &name)
{
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string comm = test::readFile(task.path() / "comm");
        if (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        if (comm == name)
            return task.path();
    }
    return std::nullopt;
}

// Bytes the thread has read through system calls; none when its counters cannot be read.
std::optional<std::uint64_t> bytesRead(const std::filesystem::path &task)
{
    std::istringstream io(test::readFile(task / "io"));
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return std::nullopt;
}

} // namespace

TEST(ActivityPageEndToEnd, MeasuresOnItsOwnThreadOnlyWhileThePageIsShown)
{
    test::AppProcess app;
    app.setPreference("DiskSorvikScanOnLaunch", "false");
    app.start();
    ASSERT_TRUE(app.waitForLog(QStringLiteral("Page: Overview"))) << app.log().join('\n').toStdString();
    std::optional<std::filesystem::path> thread;
    ASSERT_TRUE(test::eventually([&] { return bool(thread = threadNamed(app.pid(), kThread)); }, 10s));
    const auto before = bytesRead(*thread);
    if (!before)
        GTEST_SKIP() << "this kernel does not show a thread's I/O counters";

    EXPECT_EQ(app.launchAgain({ QStringLiteral("disksorvik://activity") }), 0);
    ASSERT_TRUE(app.waitForLog(QStringLiteral("Page: Activity")));
    // A few samples: each one reads the process table.
    EXPECT_TRUE(test::eventually([&] { return bytesRead(*thread).value_or(0) > *before + 20'000; }, 30s))
        << "the activity thread read " << bytesRead(*thread).value_or(0) - *before << " bytes";

    EXPECT_EQ(app.launchAgain({ QStringLiteral("disksorvik://settings") }), 0);
    ASSERT_TRUE(app.waitForLog(QStringLiteral("Page: Settings")));
    // Once the page has gone, the thread falls silent: nothing more for longer than three sampling
    // intervals.
    std::uint64_t last = bytesRead(*thread).value_or(0);
    QDeadlineTimer quiet(6000);
    EXPECT_TRUE(test::eventually(
        [&] {
            const std::uint64_t now = bytesRead(*thread).value_or(0);
            if (now != last) {
                last = now;
                quiet.setRemainingTime(6000);
            }
            return quiet.hasExpired();
        },
        40s))
        << "the activity thread kept reading after the page was left";

    EXPECT_EQ(app.terminate(), 0) << app.log().join('\n').toStdString();
    const QStringList qt = app.log().filter(QStringLiteral("[qt]"));
    EXPECT_EQ(qt.size(), qt.filter(QStringLiteral("This plugin does not support")).size())
        << qt.join('\n').toStdString();
}
