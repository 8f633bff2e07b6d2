#pragma once
// A status-item controller on fakes: a tray that records what it shows, links that are noted instead of
// opened, an ejector that answers as told, a sampler the test sets, a temporary container, and a manual
// executor whose virtual time is also the controller's clock.

#include "Disk_Sorvik_Monitor/tray/MenuBarController.h"
#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/Disk_Sorvik_Monitor/MonitorFixture.h"
#include "tests/Disk_Sorvik_Monitor/tray/TrayFakes.h"
#include "tests/support/QtApplication.h"

#include <QApplication>

#include <fcntl.h>
#include <sys/stat.h>

namespace sorvik::test {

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
