#pragma once
// The app model on a manual executor, a fake clock and a scripted engine, with in-memory preferences and
// an activation the test controls: for the model's tests and the window's.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/maintenance/FakeHelperService.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDesktopNotifier.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "shared/settings/MemorySettingsStore.h"

#include <atomic>

namespace sorvik::test {

// The desktop's side of activation, played by the test.
class FakeActivation final : public AppActivation
{
public:
    bool isActive() const override { return active; }
    bool hasKeyWindow() const override { return active && !minimised; }
    void activate() override { ++activations; }

    bool active = false;
    bool minimised = false;
    int activations = 0;
};

// The engine's answer to `access` with this status ("granted", "not_granted", "unknown").
inline json::Json accessAnswer(const char *status)
{
    auto line = ScriptedEngine::line("access", "ok");
    line["results"] = { { "status", status } };
    return line;
}

// The session's login items, played by the test: every call is recorded.
struct FakeLoginItems final : MonitorService
{
    bool isSupported() const override { return true; }
    MonitorStatus status() const override { return MonitorStatus::enabled; }
    std::optional<std::string> registerItem() override
    {
        calls.push_back("register");
        return std::nullopt;
    }
    std::optional<std::string> unregisterItem() override
    {
        calls.push_back("unregister");
        return std::nullopt;
    }
    std::optional<std::string> renewItem() override
    {
        calls.push_back("renew");
        return std::nullopt;
    }
    std::vector<std::string> calls;
};

// An engine file that fails its check at every start.
struct RefusingEngine final : EngineTransport
{
    std::optional<EngineError> start(Handlers) override
    {
        return EngineError::launchFailed("Disk Sorvik is damaged. Download it again from disksorvik.qetra.com.");
    }
    std::optional<EngineError> send(std::string) override { return EngineError::notRunning(); }
    void stop() override { }
};

struct AppRig
{
    explicit AppRig(PropertyDictionary preferences = {})
        : settings(std::move(preferences))
    {
        // The update store's start-up question, answered as an engine that remembers no check.
        engine.script("version", versionAnswer());
    }

    static json::Json versionAnswer()
    {
        auto line = ScriptedEngine::line("version", "ok");
        line["results"] = { { "version", "0.1.0" } };
        return line;
    }

    AppServices services()
    {
        return AppServices {
            .main = executor,
            .background = executor,
            .clock = clock,
            .defaults = settings,
            .activation = activation,
            .engineTransport = [this]() -> std::unique_ptr<EngineTransport> {
                if (engineRefuses)
                    return std::make_unique<RefusingEngine>();
                return engine.transports()();
            },
            .startupDisk =
                [this] {
                    ++capacityReads;
                    return std::optional<VolumeCapacity>(
                        VolumeCapacity { "Computer", 500'000'000'000, 120'000'000'000 });
                },
            .engineThread = &executor,
            .helper = &helper,
            .notifier = &notifier,
            .loginItem = &loginItems,
            .monitorStamp = [this] { return monitorStamp; },
        };
    }

    void run() { executor.runUntilIdle(); }

    // Started with access granted and no saved scan, the launch scan finished just now: idle, with
    // automatic rescans on (unless the preferences turned them off).
    void startIdle()
    {
        engine.script("access", engineLine("access.json"));
        engine.script("report", engineLine("report.json"));
        model.start();
        run();
        if (engine.count("scan") > 0) {
            engine.answer(engine.last("scan"), engineLine("scan-report.json"));
            run();
        }
    }

    std::size_t scans() const { return engine.count("scan"); }

    ManualExecutor executor;
    ScriptedEngine engine { executor };
    FakeClock clock;
    MemorySettingsStore settings;
    FakeActivation activation;
    FakeHelperService helper;
    FakeDesktopNotifier notifier;
    std::atomic<int> capacityReads = 0;
    bool engineRefuses = false;
    FakeLoginItems loginItems;
    std::optional<std::string> monitorStamp = "monitor|1.0";
    AppModel model { services() };
};

} // namespace sorvik::test
