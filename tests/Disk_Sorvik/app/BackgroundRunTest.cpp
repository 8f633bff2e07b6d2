// A launch without a window, made by the monitor for fresh widget figures: no launch scan, only the rescan
// rule of the monitor's link; the run ends once that scan has ended and the widget's figures are written,
// and never when the user opened the window meanwhile.

#include "tests/Disk_Sorvik/AppRig.h"

#include "Disk_Sorvik/app/BackgroundRun.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

struct BackgroundRig : test::AppRig
{
    explicit BackgroundRig(PropertyDictionary preferences = {})
        : AppRig(std::move(preferences))
    {
        engine.script("access", test::engineLine("access.json"));
        engine.script("report", test::engineLine("scan-report.json")); // a drive scan, saved long ago
        engine.script("breakdown", test::engineLine("breakdown.json"));
        engine.script("findings", test::engineLine("findings.json"));
        engine.script("history", test::engineLine("history.json"));
        engine.hold("scan");
        QObject::connect(&run, &BackgroundRun::finished, [this] { ++finished; });
    }

    // The app's launch without a window: the link is opened once the start-up has finished.
    void launch()
    {
        model.startInBackground([this] {
            model.open("disksorvik://scan?background=1&refresh=1");
            run.begin();
        });
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            executor.runUntilIdle();
            executor.advance(WidgetSync::kSettle);
        }
        executor.runUntilIdle();
    }
    void scanEnds()
    {
        engine.answer(engine.last("scan"), test::engineLine("scan-report.json"));
        settle();
    }

    BackgroundRun run { model.scan(), model.widgetSync() };
    int finished = 0;
};

} // namespace

TEST(BackgroundRun, AStaleDriveScanIsRepeatedAndTheRunEndsOnceTheWidgetFiguresAreDone)
{
    BackgroundRig rig;
    rig.launch();
    ASSERT_EQ(rig.scans(), 1u) << "the monitor's link, not a launch scan";
    EXPECT_EQ(rig.engine.last("scan").args, (std::vector<std::string> { "scan", "--progress", "--scope", "drive" }));
    EXPECT_EQ(rig.finished, 0) << "while the scan runs";

    rig.engine.hold("findings");
    rig.scanEnds();
    EXPECT_EQ(rig.finished, 0) << "while the new figures load";
    rig.engine.script("findings", test::engineLine("findings.json"));
    for (const auto &request : rig.engine.requests())
        if (request.command() == "findings" && !request.answered)
            rig.engine.answer(request, test::engineLine("findings.json"));
    rig.settle();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.scans(), 1u);
}

TEST(BackgroundRun, NothingToDoEndsAtOnceAndAnOpenedWindowKeepsTheApp)
{
    struct Case
    {
        const char *name;
        PropertyDictionary preferences;
        bool windowOpened;
        int finished;
    };
    const Case cases[] = {
        { "automatic rescans off", { { std::string(AppModel::kScanOnLaunchKey), PropertyValue(false) } }, false, 1 },
        { "a folder is the scope",
          { { std::string(ScanScope::kDefaultsKey), PropertyValue(std::string("/tmp")) } },
          false,
          1 },
        { "the window was opened", {}, true, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundRig rig(c.preferences);
        if (c.windowOpened)
            rig.run.windowOpened();
        rig.launch();
        if (rig.scans() > 0)
            rig.scanEnds();
        EXPECT_EQ(rig.finished, c.finished);
        EXPECT_EQ(rig.scans(), c.windowOpened ? 1u : 0u);
    }
}
