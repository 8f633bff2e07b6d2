#pragma once
// A status-item controller on fakes: a tray that records what it shows, links that are noted instead of
// opened, an ejector that answers as told, a sampler the test sets, a temporary container, and a manual
// executor whose virtual time is also the controller's clock.

#include "Disk_Sorvik_Monitor/tray/MenuBarController.h"
#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"
#include "Disk_Sorvik_Monitor/tray/TrayIcon.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "platform/instance/LinkOpener.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/Disk_Sorvik_Monitor/MonitorFixture.h"
#include "tests/support/QtApplication.h"

#include <QApplication>

#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace sorvik::test {

struct FakeTray final : TrayIcon
{
    bool available = true;
    bool visible = false;
    int icons = 0;
    QIcon icon;
    QString tip;
    QRect place;
    QMenu *menu = nullptr;
    std::function<void()> activated;

    bool isAvailable() const override { return available; }
    void setVisible(bool shown) override { visible = shown; }
    void setIcon(const QIcon &shown) override
    {
        ++icons;
        icon = shown;
    }
    void setToolTip(const QString &text) override { tip = text; }
    QString toolTip() const override { return tip; }
    void setContextMenu(QMenu *m) override { menu = m; }
    QRect geometry() const override { return place; }
    void setOnActivated(std::function<void()> onActivated) override { activated = std::move(onActivated); }
};

struct FakeLinks final : platform::LinkOpener
{
    bool appOpens = true;
    std::vector<std::string> opened;
    std::vector<std::string> sent;

    void open(const std::string &link) override { opened.push_back(link); }
    void openInBackground(const std::string &link, std::function<void(bool)> delivered) override
    {
        sent.push_back(link);
        delivered(appOpens);
    }
};

// Answers with the queued results, then with success.
struct FakeEjector final : platform::VolumeEjector
{
    std::mutex mutex;
    std::deque<platform::EjectResult> answers;
    std::vector<std::string> calls;

    platform::EjectResult eject(const std::string &mountPoint) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(mountPoint);
        if (answers.empty())
            return { platform::EjectResult::Outcome::ejected, {} };
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::size_t callCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Counters that grow steadily, a capacity the test sets, and how often each was read.
struct TraySampler final : MonitorSampler
{
    std::optional<VolumeCapacity> startup;
    SystemTime start;
    int capacityReads = 0;
    int counterReads = 0;
    int processReads = 0;

    std::optional<VolumeCapacity> startupDisk() override
    {
        ++capacityReads;
        return startup;
    }
    std::optional<VolumeCapacity> homeVolume() override { return std::nullopt; }
    std::optional<CounterSample> diskCounters(SystemTime at) override
    {
        ++counterReads;
        const double seconds = std::chrono::duration<double>(at - start).count();
        return CounterSample { at, static_cast<std::uint64_t>(seconds * 3e6), static_cast<std::uint64_t>(seconds * 1e6),
                               std::nullopt };
    }
    std::optional<std::uint64_t> allDisksActivity() override { return std::nullopt; }
    std::optional<SystemTime> bootTime() override { return SystemTime(std::chrono::seconds(1'700'000'000)); }
    std::vector<ProcessSample> processes() override
    {
        ++processReads;
        return {};
    }
};

class TrayFixture : public ::testing::Test
{
protected:
    TrayFixture()
    {
        ensureQtApplication<QApplication>();
        sampler.start = clock.now();
    }

    void launch()
    {
        controller.reset();
        reader = std::make_unique<SharedFilesReader>(files, SharedFilesReader::all(), executor, executor);
        controller = std::make_unique<MenuBarController>(MenuBarController::Parts {
            clock,
            executor,
            sampler,
            defaults,
            center,
            tray,
            links,
            ejector,
            [this] { return mounted; },
            [this] { return appearance; },
            [this] { ++systemMonitorsOpened; },
            [this] { ++quits; },
            *reader,
            calendar,
            42,
        });
        controller->start();
    }

    // A notice from the app with new settings.
    void postSettings(bool shown, MenuBarContent content)
    {
        center.post(MenuBarSettings::changed, MenuBarSettings { shown, content }.userInfo());
    }

    // The summary file, scanned and last written the given times before now.
    void writeSummary(std::chrono::seconds scannedAgo, std::chrono::seconds writtenAgo)
    {
        WidgetSummary summary = WidgetSample::summary(clock.now());
        summary.scannedAt = clock.now() - scannedAgo;
        ASSERT_FALSE(files->write(summary));
        const auto path = files->directory / SharedFiles::summaryName;
        const auto written =
            std::chrono::duration_cast<std::chrono::seconds>((clock.now() - writtenAgo).time_since_epoch());
        const struct timespec times[2] = { { written.count(), 0 }, { written.count(), 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    MenuBarController &c() { return *controller; }
    // Opens the panel and lets the reader answer, as the main loop would.
    void open()
    {
        c().showPanel();
        executor.runUntilIdle();
    }

    TempDir dir;
    ActivityCalendar calendar { "Europe/Berlin", "en_US" };
    ManualExecutor executor;
    ExecutorClock clock { executor, SystemTime(std::chrono::seconds(1'800'000'000)) };
    TraySampler sampler;
    MemorySettingsStore defaults;
    LocalNotificationCenter center;
    FakeTray tray;
    FakeLinks links;
    FakeEjector ejector;
    std::vector<MountedVolume> mounted;
    AppearanceSetting appearance = AppearanceSetting::automatic;
    int systemMonitorsOpened = 0;
    int quits = 0;
    std::optional<SharedFiles> files = SharedFiles { dir / "container" };
    // The monitor's reader; worker and main thread are both the manual executor.
    std::unique_ptr<SharedFilesReader> reader;
    std::unique_ptr<MenuBarController> controller;
};

} // namespace sorvik::test
