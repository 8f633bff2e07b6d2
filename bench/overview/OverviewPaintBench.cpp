// The main window on the Overview while our engine scans a folder: every frame's paint time (the
// window's update request, which paints every changed widget and flushes), by the wall clock and by the
// main thread's processor time, the event loop's longest delay, and the number of frames, during the
// scan and for the report after it.
//   bench_overview_paint FOLDER   (with SORVIK_DATA_DIR set to a folder of its own)

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "SorvikUI/appearance/AppAppearance.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/DesktopAppearance.h"
#include "platform/QtExecutor.h"
#include "shared/core/SerialExecutor.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "shared/volumes/StartupDrive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace sorvik;

namespace {

class Idle final : public AppActivation
{
public:
    bool isActive() const override { return true; }
    void activate() override { }
};

// The main thread's own processor time, which a busy machine does not inflate as it does the wall clock.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the window's update requests: each one paints what changed and puts it on screen.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || !watched ||
            (receiver != watched && receiver != watched->windowHandle()))
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpuBefore;
        (scanning ? duringScan : afterScan).push_back(ms);
        (scanning ? duringScanCpu : afterScanCpu).push_back(cpu);
        if (ms > 8 && clock)
            std::printf("a %.1f ms frame (%.1f ms on the processor) at %.2f s (%s)\n", ms, cpu,
                        double(clock->elapsed()) / 1000.0, scanning ? "scanning" : "not scanning");
        return handled;
    }

    QWidget *watched = nullptr;
    const QElapsedTimer *clock = nullptr;
    bool scanning = false;
    std::vector<double> duringScan;
    std::vector<double> afterScan;
    std::vector<double> duringScanCpu;
    std::vector<double> afterScanCpu;
};

void report(const char *name, const char *what, std::vector<double> frames)
{
    if (frames.empty()) {
        std::printf("%-12s no frames\n", name);
        return;
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double share) {
        return frames[std::min(frames.size() - 1, std::size_t(share * frames.size()))];
    };
    std::printf("%-12s %5zu frames, %s ms: median %.2f, p95 %.2f, p99 %.2f, max %.2f\n", name, frames.size(), what,
                at(0.5), at(0.95), at(0.99), frames.back());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: bench_overview_paint FOLDER (SORVIK_DATA_DIR set)\n", stderr);
        return 2;
    }
    TimedApplication app(argc, argv);
    QApplication::setStyle(new AppStyle);
    Typography::applyToApplication();
    const std::string folder = argv[1];
    const std::string engine = SORVIK_LIBEXEC_DIR "/sorvik";

    QtExecutor main;
    SerialExecutor background("bench-disk");
    SystemClock clock;
    MemorySettingsStore settings;
    LocalNotificationCenter notices;
    platform::DesktopAppearance desktop;
    AppLook look(desktop);
    AppAppearance appearance(settings, nullptr, notices, look);
    Idle activation;
    AppModel model(AppServices { .main = main,
                                 .background = background,
                                 .clock = clock,
                                 .defaults = settings,
                                 .activation = activation,
                                 .engineTransport = [engine] { return AppModel::makeTransport(engine); },
                                 .startupDisk =
                                     [] {
                                         return StartupDrive::current();
                                     } });
    PageContext pages { model, appearance };
    MainWindow window(pages, "Computer");
    window.resize(1200, 800);
    window.show();
    app.watched = &window;
    QElapsedTimer sinceStart;
    sinceStart.start();
    app.clock = &sinceStart;

    QElapsedTimer scanTime;
    // The loop's lateness: a 5 ms timer that notes how far past its time it runs.
    QElapsedTimer since;
    double worstLag = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (app.scanning && since.isValid()) {
            const double lag = double(since.nsecsElapsed()) / 1e6 - 5;
            if (lag > 16)
                std::printf("the event loop ran %.1f ms late at %.2f s\n", lag, double(sinceStart.elapsed()) / 1000.0);
            worstLag = std::max(worstLag, lag);
        }
        since.restart();
    });
    probe.start(5);

    QObject::connect(&model.scan(), &ScanStore::jobChanged, [&] {
        const bool running = model.scan().job().is(ScanJob::Kind::scanning);
        if (running && !app.scanning) {
            scanTime.start();
            std::printf("scan started at %.2f s\n", double(sinceStart.elapsed()) / 1000.0);
        }
        if (!running && app.scanning) {
            std::printf("scan took %.1f s (ended at %.2f s), job: %d\n", double(scanTime.elapsed()) / 1000.0,
                        double(sinceStart.elapsed()) / 1000.0, int(model.scan().job().kind));
            // Two more seconds for the report to arrive and be drawn.
            QTimer::singleShot(2000, &app, &QCoreApplication::quit);
        }
        app.scanning = running;
    });
    int events = 0;
    QObject::connect(&model.scan().progress(), &ScanProgress::latestChanged, [&] { ++events; });
    model.engine().start([&] { model.scan().select(ScanScope::forFolder(folder), true); });
    app.exec();

    report("during scan", "paint", app.duringScan);
    report("during scan", "processor", app.duringScanCpu);
    report("after scan", "paint", app.afterScan);
    report("after scan", "processor", app.afterScanCpu);
    std::printf("event loop: longest delay %.1f ms during the scan; %d progress events\n", worstLag, events);
    return 0;
}
