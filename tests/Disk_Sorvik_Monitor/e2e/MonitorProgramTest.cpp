#include "SorvikKit/monitor/LoginItemService.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "shared/files/MonitorLock.h"
#include "shared/settings/MemorySettingsStore.h"
#include "system/DiskCounters.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

const QString kMonitor = QString::fromStdString((test::TestPaths::libexec() / "disk-sorvik-monitor").string());

template<typename Condition> bool waitFor(Condition condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    return condition();
}

bool processGone(pid_t pid)
{
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0);
}

// A user of their own: the shared container, preferences, engine data and runtime folder all in a
// temporary folder.
struct Session
{
    test::TempDir dir;
    SharedFiles container { dir / "state" };

    Session()
    {
        dir.mkdir("runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    }

    std::map<std::string, std::string> variables() const
    {
        return { { "SORVIK_GROUP_CONTAINER", container.directory.string() },
                 { "XDG_CONFIG_HOME", (dir / "config").string() },
                 { "SORVIK_DATA_DIR", (dir / "data").string() },
                 { "XDG_RUNTIME_DIR", (dir / "runtime").string() },
                 { "QT_QPA_PLATFORM", "offscreen" } };
    }
    QProcessEnvironment environment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : variables())
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        return environment;
    }
};

// Sets the session's variables in this process for a scope: what a detached start passes on.
struct SessionVariables
{
    std::map<std::string, std::optional<std::string>> saved;
    explicit SessionVariables(const Session &session)
    {
        for (const auto &[name, value] : session.variables()) {
            const char *old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~SessionVariables()
    {
        for (const auto &[name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
};

// A detached monitor that a failing test left running is stopped when the test ends.
struct StopsLeftover
{
    const SharedFiles &container;
    ~StopsLeftover()
    {
        if (const auto pid = MonitorLock::holder(container))
            ::kill(*pid, SIGTERM);
    }
};

} // namespace

TEST(MonitorProgram, WritesHistoryAndActivityRunsOnceAndStopsOnRequest)
{
    Session session;
    QProcess monitor;
    monitor.setProcessEnvironment(session.environment());
    monitor.start(kMonitor, {});
    ASSERT_TRUE(monitor.waitForStarted(10'000));
    const auto pid = static_cast<pid_t>(monitor.processId());

    // The first tick runs the real engine's history, the first per-process pass writes the app file.
    ASSERT_TRUE(waitFor([&] { return session.container.readHistory().has_value(); }, 60s));
    EXPECT_GT(session.container.readHistory()->volume.totalBytes, 0u);
    EXPECT_TRUE(session.container.readAppActivity());
    EXPECT_EQ(MonitorLock::holder(session.container), pid);

    // A second start finds the lock taken and leaves at once.
    QProcess second;
    second.setProcessEnvironment(session.environment());
    second.start(kMonitor, {});
    ASSERT_TRUE(second.waitForFinished(20'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(monitor.state(), QProcess::Running);

    // The minute series needs two readings of the disk counters, a tick apart.
    if (DiskCounters::read(std::chrono::system_clock::now())) {
        EXPECT_TRUE(session.container.readDailyActivity());
        EXPECT_TRUE(waitFor([&] { return session.container.readActivity().has_value(); }, 100s));
    } else {
        std::cout << "[ NOTE ] \"/\" is not on a block device here: no counters, so no activity.json\n";
    }

    ::kill(pid, SIGTERM);
    ASSERT_TRUE(monitor.waitForFinished(20'000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0);
    EXPECT_FALSE(MonitorLock::isHeld(session.container));
}

TEST(MonitorProgram, LoginItemStartsTheMonitorAndUnregisteringStopsIt)
{
    Session session;
    SessionVariables variables(session);
    LoginItemService service(kMonitor.toStdString(), session.dir / "config" / "autostart", session.container);
    const StopsLeftover leftover { session.container };

    ASSERT_EQ(service.registerItem(), std::nullopt);
    EXPECT_EQ(service.status(), MonitorStatus::enabled);
    ASSERT_TRUE(waitFor([&] { return MonitorLock::holder(session.container).has_value(); }, 30s));
    const pid_t pid = *MonitorLock::holder(session.container);

    // Registering again at the next launch leaves the running monitor alone.
    ASSERT_EQ(service.registerItem(), std::nullopt);
    EXPECT_EQ(MonitorLock::holder(session.container), pid);

    ASSERT_EQ(service.unregisterItem(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(*service.entryPath()));
    EXPECT_EQ(service.status(), MonitorStatus::notRegistered);
    EXPECT_FALSE(MonitorLock::isHeld(session.container));
    EXPECT_TRUE(waitFor([&] { return processGone(pid); }, 20s));
}

// The first launch after an update (the app's, or its hidden `--background` run that a click on the
// tray icon starts) registers the monitor afresh. A monitor already running the program now on disk
// is kept, so the panel it is opening stays; one still running the replaced program is restarted.
TEST(MonitorProgram, AnUpdateRestartsOnlyAMonitorThatRunsAReplacedProgram)
{
    Session session;
    SessionVariables variables(session);
    const std::filesystem::path program = session.dir / "libexec" / "disk-sorvik-monitor";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(kMonitor.toStdString(), program);
    LoginItemService service(program.string(), session.dir / "config" / "autostart", session.container);
    const StopsLeftover leftover { session.container };
    ASSERT_EQ(service.registerItem(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return MonitorLock::holder(session.container).has_value(); }, 30s));
    const pid_t first = *MonitorLock::holder(session.container);

    const auto launchWithStoredStamp = [&](const std::string &stored) {
        MemorySettingsStore settings;
        settings.set(MonitorStore::kBuildKey, stored);
        test::ManualExecutor executor;
        MonitorStore store(service, settings, executor, executor);
        store.syncRegistration(service.bundleStamp());
        executor.runUntilIdle();
        EXPECT_EQ(store.failure(), std::nullopt);
        EXPECT_EQ(settings.string(MonitorStore::kBuildKey), service.bundleStamp());
    };
    launchWithStoredStamp("an older monitor|1");
    EXPECT_EQ(MonitorLock::holder(session.container), first);
    EXPECT_FALSE(processGone(first));

    // An update replaces the file: the running monitor now runs a program that is gone.
    const std::filesystem::path update = program.string() + ".new";
    std::filesystem::copy_file(kMonitor.toStdString(), update);
    std::filesystem::rename(update, program);
    launchWithStoredStamp("an older monitor|1");
    EXPECT_TRUE(waitFor([&] { return processGone(first); }, 20s));
    ASSERT_TRUE(waitFor([&] { return MonitorLock::holder(session.container).has_value(); }, 30s));
    EXPECT_NE(MonitorLock::holder(session.container), first);
}
