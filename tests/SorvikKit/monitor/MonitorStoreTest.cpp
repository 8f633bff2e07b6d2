/*
 * Drives the monitor store with fake services and checks how the user's choice, the registration
 * and the saved settings fit together. Requests go to the service on a worker executor and results
 * come back on the main one; most tests use one hand-run executor for both, so nothing is settled
 * until runUntilIdle. The off choice, the monitor's stamp and the seen notice live in the
 * settings, which outlast a store and so reach the next launch. The last test uses a real worker
 * thread to show that a slow service doesn't hold up the caller.
 */
#include "SorvikKit/monitor/MonitorStore.h"
#include "shared/core/SerialExecutor.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/FakeMonitorService.h"
#include "tests/support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace sorvik;

using FakeService = sorvik::test::FakeMonitorService;

TEST(MonitorStore, StartUpRegistersAndReRegistersOnlyForAChangedMonitor)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> storedStamp;
        bool turnedOff;
        std::optional<std::string> registerError;
        std::optional<std::string> stamp;
        std::vector<std::string> calls;
        bool isOn;
        bool showsNotice;
        std::optional<std::string> stampAfter;
    };
    using Calls = std::vector<std::string>;
    // A stamp that differs from the stored one, or the first stamp of all, asks for renew; an
    // equal or absent stamp asks for a plain register. The new stamp is saved only on success: the
    // refused row stores none, so a later start with a stamp would take the renew path again. With
    // the off choice set, the service isn't called and the old stamp stays.
    const Case cases[] = {
        { "first launch", std::nullopt, false, std::nullopt, "m|1.0", Calls { "renew" }, true, true, "m|1.0" },
        { "same monitor", "m|1.0", false, std::nullopt, "m|1.0", Calls { "register" }, true, true, "m|1.0" },
        { "updated monitor", "m|1.0", false, std::nullopt, "m|2.5", Calls { "renew" }, true, true, "m|2.5" },
        { "no stamp", "m|1.0", false, std::nullopt, std::nullopt, Calls { "register" }, true, true, "m|1.0" },
        { "turned off", "m|1.0", true, std::nullopt, "m|2.5", Calls {}, false, false, "m|1.0" },
        { "refused", std::nullopt, false, "Permission denied", "m|1.0", Calls { "renew" }, false, false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service;
        service.registerError = c.registerError;
        // The same status is reported in all rows, which shows that isOn follows the stored choice
        // and the result of registering, not the reported status.
        service.reported = MonitorStatus::requiresApproval;
        MemorySettingsStore settings;
        if (c.storedStamp)
            settings.set(MonitorStore::kBuildKey, *c.storedStamp);
        if (c.turnedOff)
            settings.set(MonitorStore::kOffKey, true);
        test::ManualExecutor executor;
        MonitorStore store(service, settings, executor, executor);
        store.syncRegistration(c.stamp);
        executor.runUntilIdle();
        EXPECT_EQ(service.calls, c.calls);
        EXPECT_EQ(store.isOn(), c.isOn);
        EXPECT_EQ(store.showsNotice(), c.showsNotice);
        EXPECT_EQ(settings.string(MonitorStore::kBuildKey), c.stampAfter);
        EXPECT_EQ(store.failure(), c.registerError);
        EXPECT_EQ(store.status(), MonitorStatus::requiresApproval); // whatever the session reports
    }
}

TEST(MonitorStore, SwitchStoresTheChoiceAndReportsFailuresInTheSystemsWords)
{
    FakeService service;
    MemorySettingsStore settings;
    test::ManualExecutor executor;
    MonitorStore store(service, settings, executor, executor);
    int isOnChanges = 0;
    QObject::connect(&store, &MonitorStore::isOnChanged, [&] { ++isOnChanges; });

    store.setOn(true);
    store.setOn(false);
    store.setOn(true);
    // The three requests are still queued at this point. They run in order and none is merged
    // away, so the last choice decides how the service is left.
    executor.runUntilIdle();
    EXPECT_EQ(service.calls, (std::vector<std::string> { "register", "unregister", "register" }));
    EXPECT_TRUE(store.isOn());
    EXPECT_EQ(isOnChanges, 3); // every change reaches those who follow it

    service.unregisterError = "Read-only file system";
    store.setOn(false);
    executor.runUntilIdle();
    // A failed unregister doesn't turn the switch back: the choice is stored, and the failure is
    // kept beside it until a later request succeeds.
    EXPECT_FALSE(store.isOn());
    EXPECT_TRUE(settings.boolean(MonitorStore::kOffKey));
    EXPECT_EQ(store.failure(), "Read-only file system");
    store.setOn(true);
    executor.runUntilIdle();
    EXPECT_EQ(store.failure(), std::nullopt);

    // The switch says on even when the session refused the registration.
    service.registerError = "Permission denied";
    store.syncRegistration(std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(store.failure(), "Permission denied");
    store.refresh();
    executor.runUntilIdle();
    EXPECT_TRUE(store.isOn());
}

TEST(MonitorStore, UnsupportedSessionLeavesEverythingOff)
{
    FakeService service;
    service.supported = false;
    MemorySettingsStore settings;
    test::ManualExecutor executor;
    MonitorStore store(service, settings, executor, executor);
    store.syncRegistration("m|1.0");
    store.setOn(true);
    store.refresh();
    executor.runUntilIdle();
    EXPECT_EQ(store.status(), MonitorStatus::unsupported);
    EXPECT_FALSE(store.isOn());
    EXPECT_TRUE(service.calls.empty());
    // Nothing is stored for a choice that couldn't be carried out.
    EXPECT_FALSE(settings.value(MonitorStore::kOffKey));
}

TEST(MonitorStore, NoticeShowsOnceAfterARegistration)
{
    FakeService service;
    MemorySettingsStore settings;
    test::ManualExecutor executor;
    {
        MonitorStore store(service, settings, executor, executor);
        store.syncRegistration("m|1.0");
        executor.runUntilIdle();
        ASSERT_TRUE(store.showsNotice());
        store.dismissNotice();
        EXPECT_FALSE(store.showsNotice());
        EXPECT_TRUE(settings.boolean(MonitorStore::kNoticeShownKey));
    }
    MonitorStore nextLaunch(service, settings, executor, executor);
    // The stamp is unchanged, so this registers again and succeeds, but the saved notice flag
    // keeps the notice away.
    nextLaunch.syncRegistration("m|1.0");
    executor.runUntilIdle();
    EXPECT_TRUE(nextLaunch.isOn());
    EXPECT_FALSE(nextLaunch.showsNotice());
}

namespace {

// Stopping a running monitor may take seconds: this service holds unregistering until the test lets go.
struct SlowService final : MonitorService
{
    std::mutex mutex;
    // One condition serves both directions: the worker signals that it has entered, the test that
    // it may go on. The predicates tell the two apart and also cover a signal sent before the wait
    // began.
    std::condition_variable changed;
    bool released = false;
    bool entered = false;

    bool isSupported() const override { return true; }
    MonitorStatus status() const override { return MonitorStatus::notRegistered; }
    std::optional<std::string> registerItem() override { return std::nullopt; }
    std::optional<std::string> unregisterItem() override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait gives up the mutex, so release and waitEntered can take it while the worker is
        // held here.
        changed.wait(lock, [this] { return released; });
        return "Still running";
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool waitEntered()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return entered; });
    }
};

} // namespace

TEST(MonitorStore, TurningOffNeverWaitsOnTheMainThread)
{
    SlowService service;
    MemorySettingsStore settings;
    test::ManualExecutor main;
    SerialExecutor worker("test-login");
    MonitorStore store(service, settings, main, worker);
    bool done = false;

    store.setOn(false, [&] { done = true; });
    // The call returned while the service still waits: the switch already shows the choice.
    ASSERT_TRUE(service.waitEntered());
    EXPECT_FALSE(store.isOn());
    EXPECT_TRUE(settings.boolean(MonitorStore::kOffKey));
    // Running the main queue now shows that completion isn't posted early: the callback needs the
    // service's answer first.
    main.runUntilIdle();
    EXPECT_FALSE(done);
    EXPECT_EQ(store.failure(), std::nullopt);

    service.release();
    // The answer is posted from the worker thread, so the main queue has to be run until it
    // arrives.
    ASSERT_TRUE(test::waitUntil(main, [&] { return done; }));
    EXPECT_EQ(store.failure(), "Still running");
    EXPECT_EQ(store.status(), MonitorStatus::notRegistered);
}
