#pragma once
// The Apps page's views over the scripted app model: the engine ready, the fixture's saved scan loaded,
// and a stand-in for the process table whose running apps the test decides.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/apps/RunningApps.h"

#include <QApplication>

#include <atomic>
#include <mutex>

namespace sorvik::test {

// Running apps as the test says; records the quit requests. Called from the sheet's worker threads.
class FakeRunningApps final : public RunningApps
{
public:
    std::set<std::string> running(const std::vector<AppProcesses::App> &apps) override
    {
        std::lock_guard lock(m_mutex);
        ++looks;
        std::set<std::string> found;
        for (const auto &app : apps)
            if (app.bundleId && m_running.contains(*app.bundleId))
                found.insert(*app.bundleId);
        return found;
    }

    void quit(const AppProcesses::App &app) override
    {
        std::lock_guard lock(m_mutex);
        quits.push_back(app.path);
        // An app that honours the request is gone by the next look.
        if (app.bundleId)
            m_running.erase(*app.bundleId);
    }

    void setRunning(std::set<std::string> ids)
    {
        std::lock_guard lock(m_mutex);
        m_running = std::move(ids);
    }

    std::vector<std::string> quitRequests()
    {
        std::lock_guard lock(m_mutex);
        return quits;
    }

    std::atomic<int> looks = 0;

private:
    std::mutex m_mutex;
    std::set<std::string> m_running;
    std::vector<std::string> quits;
};

struct AppsRig : AppRig
{
    // refuse: the engine fails its check at every start (the page then shows the engine stopped).
    explicit AppsRig(bool refuse = false, json::Json report = engineLine("report.json"))
    {
        ensureQtApplication<QApplication>();
        engineRefuses = refuse;
        engine.script("report", std::move(report));
        model.engine().start();
        model.scan().loadSaved();
        run();
    }

    // The model's work and the event loop, until both have nothing left.
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            run();
            QCoreApplication::processEvents();
        }
    }

    // Lists the fixture's apps in the store (as the page's load would).
    void listApps()
    {
        engine.scriptOnce("apps", engineLine("apps.json"));
        model.apps().load(model.scan().report(), model.scan().scope());
        settle();
    }

    std::shared_ptr<FakeRunningApps> running = std::make_shared<FakeRunningApps>();
};

} // namespace sorvik::test
