#pragma once
// The maintenance store on a manual executor, a fake clock and a scripted engine, with a helper the test
// plays: its status, and the additions, removals and runs it was asked for, answered when the test says.
// For the store's tests, the Optimize page's views and the app model's.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/maintenance/FakeHelperService.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <string>

namespace sorvik::test {

inline constexpr const char *kInstalledEngine = "/usr/libexec/disk-sorvik/sorvik";

struct MaintenanceRig
{
    void run() { executor.runUntilIdle(); }

    // Answers the store's load: the task list, then a safe total of this size and count.
    void answerLoad(std::uint64_t safeBytes = 2'147'483'648, std::uint64_t safeCount = 3)
    {
        run();
        engine.answer(engine.last("maintain"), taskList);
        run();
        auto findings = engineLine("findings.json");
        findings["results"]["totals"]["safe"] = { { "allocated_bytes", safeBytes }, { "count", safeCount } };
        engine.answer(engine.last("findings"), findings);
        run();
    }

    // Answers the store's checkup with the fixture (or the given line).
    void answerCheck(const json::Json &line = engineLine("optimize-check.json"))
    {
        run();
        engine.answer(engine.last("optimize"), line);
        run();
    }

    // A loaded task list and an applied checkup, nothing running.
    void loadAndCheck()
    {
        store.load();
        answerLoad();
        store.check();
        answerCheck();
    }

    // The task list the loads get: the fixture's unless the test changes it.
    json::Json taskList = engineLine("maintain.json");
    ManualExecutor executor;
    ScriptedEngine engine { executor };
    FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    FakeHelperService helper;
    MaintenanceStore store { engine.client(), scan, helper, executor, clock, kInstalledEngine };
};

} // namespace sorvik::test
