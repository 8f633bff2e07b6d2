// The tray's panel on a display of its own, for the end-to-end test of what screen readers hear: the
// monitor's own controller and panel window, with one stick mounted whose eject the system refuses as
// busy, an icon at the screen's top right, and nothing else of the desktop. It opens the panel at start
// and runs until it is ended.

#include "Disk_Sorvik_Monitor/tray/MenuBarController.h"
#include "SorvikUI/accessibility/ScrollAreaAccessible.h"
#include "platform/QtExecutor.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/Disk_Sorvik_Monitor/tray/TrayFakes.h"

#include <QApplication>
#include <QScreen>

#include <unistd.h>

using namespace sorvik;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScrollAreaAccessible::install();
    SystemClock clock;
    QtExecutor main;
    test::TraySampler sampler;
    sampler.start = clock.now();
    sampler.startup = VolumeCapacity { "Computer", 100'000'000'000, 40'000'000'000, std::nullopt };
    MemorySettingsStore defaults;
    LocalNotificationCenter center;
    test::FakeTray tray;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    tray.place = QRect(screen.right() - 40, screen.top(), 24, 24);
    test::FakeLinks links;
    links.appOpens = false;
    test::FakeEjector ejector;
    ejector.answers = { { platform::EjectResult::Outcome::busy, "held open by the test" } };
    SharedFilesReader files(std::nullopt, SharedFilesReader::all(), main, main);
    const MountedVolume stick { "/media/ann/STICK", "STICK", 64'000'000'000, 20'000'000'000, false, true };
    MenuBarController controller({ clock, main, sampler, defaults, center, tray, links, ejector,
                                   [&] { return std::vector<MountedVolume> { stick }; },
                                   [] { return AppearanceSetting::automatic; }, [] {}, [] { QCoreApplication::quit(); },
                                   files, ActivityCalendar(), static_cast<std::int32_t>(::getpid()) });
    controller.start();
    controller.showPanel();
    return app.exec();
}
