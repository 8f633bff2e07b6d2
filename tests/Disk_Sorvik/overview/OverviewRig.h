#pragma once
// The app model on the scripted engine, with the Overview's stores gathered for its views, a Qt
// application, and the engine's answers for a drive report with its breakdown and safe total.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/shell/OverviewStoresOf.h"

#include <QApplication>
#include <QTest>

namespace sorvik::test {

struct OverviewRig : AppRig
{
    OverviewRig()
    {
        ensureQtApplication<QApplication>();
        engine.script("access", engineLine("access.json"));
    }

    // A saved scan of the drive with its capacity (scan.json's figures) under the report command.
    static json::Json driveReport() { return with(engineLine("scan.json"), "/command", "report"); }

    // Engine ready and the saved scan loaded; with a drive report, the overview's queries answer.
    void loadDriveReport(json::Json report = driveReport())
    {
        engine.script("report", std::move(report));
        engine.script("findings", engineLine("findings.json"));
        engine.script("breakdown", engineLine("breakdown.json"));
        engine.script("large", engineLine("large.json"));
        model.engine().start();
        model.scan().loadSaved();
        run();
    }

    void loadNoReport()
    {
        engine.script("report", ScriptedEngine::line("report", "not_found"));
        model.engine().start();
        model.scan().loadSaved();
        run();
    }

    // Runs the engine's side and Qt's events until the condition holds (10 s at most).
    template<typename Condition> bool settle(Condition condition)
    {
        return QTest::qWaitFor(
            [&] {
                run();
                return condition();
            },
            10'000);
    }

    OverviewStores stores = overviewStoresOf(model);
};

} // namespace sorvik::test
