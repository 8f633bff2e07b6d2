// The apps store against a scripted engine: what each load sends, which answers it applies (only the
// latest of each kind, never one its caller gave up), the drive-scan answer, ticks that follow the list,
// apps and leftovers that can never be ticked or sent, and the leftovers deletion of exactly the groups
// the user confirmed.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/SavedAnswers.h"
#include "tests/SorvikKit/apps/LeftoversFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;
using test::kGimp;
using test::ScriptedEngine;

namespace {

// These ids are the display paths in apps.json and must match it to the letter: toggling an id the
// list does not hold does nothing, and selecting one sends no request. In that answer GIMP is
// entry 0 and Obsidian entry 1, which the edits by index below rely on.
const std::string kObsidian = "/home/ann/Applications/Obsidian-1.5.3.AppImage";
const std::string kFiles = "/usr/share/applications/org.gnome.Nautilus.desktop";
// U+FFFD stands where the real name could not be decoded, so this text does not name the file on
// disk. The store may list and select such an app, but must not tick it or send this path.
const std::string kRadio = "/home/ann/.local/share/applications/caf\ufffd-radio.desktop"; // lossy
const Args kDrive = { "--scope", "drive" };

// Only the id is filled in. What matters to load is that there is a report at all; the id does not
// show up in the arguments sent.
ScanReport report(std::string id = "scan-1")
{
    ScanReport r;
    r.scanId = std::move(id);
    return r;
}

json::Json appsLine()
{
    return test::engineLine("apps.json");
}

// The fixture's apps answer, edited.
json::Json appsWith(std::function<void(json::Json &results)> edit)
{
    // The edit sees only the array of apps. The envelope around it keeps its status, so the answer
    // still counts as ok and only its content differs.
    auto line = appsLine();
    edit(line["results"]);
    return line;
}

// Everything but path and name stays as in app.json, so these two are what tells one app's answer
// from another's.
json::Json detailsOf(const std::string &path, const std::string &name)
{
    auto line = test::engineLine("app.json");
    line["results"]["app"]["path"]["display"] = path;
    line["results"]["app"]["name"] = name;
    return line;
}

// ScriptedEngine::finish is given only a status and a message in these tests. This helper adds the
// error code, which the store needs to tell "apps_not_scanned" from an ordinary failure.
json::Json failedWithCode(const std::string &command, const std::string &code, const std::string &message)
{
    auto line = ScriptedEngine::line(command, "failed");
    line["errors"] = json::Json::array({ { { "code", code }, { "message", message } } });
    return line;
}

// A store wired to a scripted engine, with one manual executor driving all of it. A test calls the
// store, runs the executor so that the request reaches the engine, answers by script or by hand,
// and runs again so that the store applies the answer. Between two runs nothing moves, so each
// state in between can be checked.
struct Rig
{
    Rig()
        : cleanup(engine.client(), scan, executor, lists.path())
        , store(engine.client(), cleanup, executor)
    { }

    // Delivers what is queued but lets no time pass. A request without a scripted answer stays
    // waiting until the test answers it or moves the executor's time forward.
    void run() { executor.runUntilIdle(); }

    // A store with the fixture's apps listed.
    void loaded(const ScanScope &scope = ScanScope::drive())
    {
        // Scripted for one request only, and before the load. A later load in the same test finds
        // no script and waits, so the test can choose its answer and the moment it arrives.
        engine.scriptOnce("apps", appsLine());
        store.load(report(), scope);
        run();
        // A fatal assertion leaves only this helper, not the test that called it. It also needs a
        // void function, which is why the helper returns nothing.
        ASSERT_EQ(store.apps().size(), 4u);
    }

    void leftoversLoaded(json::Json line = test::engineLine("leftovers.json"))
    {
        engine.scriptOnce("leftovers", std::move(line));
        store.loadLeftovers();
        run();
        ASSERT_TRUE(store.leftovers());
    }

    // Counts from the start of the rig, so expected sizes add up over a test: three details
    // requests and then two more give 5.
    std::vector<Args> sent(const std::string &command) const
    {
        std::vector<Args> all;
        for (const auto &args : engine.sentArgs())
            if (args.front() == command)
                all.push_back(args);
        return all;
    }

    // Members are built from top to bottom and each takes references to earlier ones, so the order
    // matters: the engine needs the executor, the cleanup store needs the scan store, and the apps
    // store needs the cleanup store. Destruction runs the other way, so the store goes while
    // everything it refers to still exists.
    test::ManualExecutor executor;
    ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    // Only the scan store is handed the job centre. A job started on it by a test still makes the
    // apps store refuse a deletion.
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    test::TempDir lists;
    CleanupStore cleanup;
    AppsStore store;
};

} // namespace

TEST(AppsStore, LoadsAskForTheScopeAndNameAppsAfterTheEndOfOptions)
{
    Rig rig;
    rig.loaded(ScanScope::forFolder("/home/ann"));
    // The switch sends nothing by itself. The next load carries it as --all, placed before the
    // scope.
    rig.store.setShowsSystemApps(true);
    rig.engine.scriptOnce("apps", appsLine());
    rig.store.load(report(), ScanScope::drive());
    rig.run();
    rig.store.select(kObsidian);
    rig.store.select(kRadio);
    rig.store.loadLeftovers();
    rig.run();

    const std::vector<Args> expected = {
        { "apps", "--limit", "0", "--path", "/home/ann" },
        { "apps", "--limit", "0", "--all", "--scope", "drive" },
        { "app", "--scope", "drive", "--", kObsidian },
        // A path that is not exact names another file: the app goes by its bundle id.
        { "app", "--scope", "drive", "--", "net.cafe.Radio" },
        { "leftovers", "--limit", "0", "--scope", "drive" },
    };
    // Comparing the whole list checks order and number too: one request too many would fail here.
    // No script exists for "app", so both selections are sent without either being answered.
    EXPECT_EQ(rig.engine.sentArgs(), expected);
    // A copy, so dropping its bundle id leaves the listed app alone. It shows the last step of the
    // choice: an exact path first, then the bundle id, then the name, even when the name itself is
    // lossy.
    auto radio = *rig.store.app(kRadio);
    radio.bundleId.reset();
    EXPECT_EQ(AppsStore::target(radio), "Caf\ufffd Radio");
}

TEST(AppsStore, LoadWithoutAScanEmptiesTheListAndAsksNothing)
{
    Rig rig;
    rig.loaded();
    rig.leftoversLoaded();
    rig.store.toggle(kGimp);
    rig.store.toggleLeftover("com.spotify.Client");
    // Unlike scriptOnce, this answers each "app" request from here on.
    rig.engine.script("app", test::engineLine("app.json"));
    rig.store.select(kGimp);
    rig.run();
    ASSERT_TRUE(rig.store.details());
    // Taken after all set-up requests, so an equal count below proves that the load without a
    // report sent nothing.
    const auto requests = rig.engine.requests().size();

    bool done = false;
    rig.store.load(std::nullopt, ScanScope::drive(), [&] { done = true; });
    rig.run();

    // The callback runs although there was nothing to ask, so a caller waiting for the load is not
    // left hanging.
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.engine.requests().size(), requests);
    EXPECT_TRUE(rig.store.apps().empty());
    EXPECT_FALSE(rig.store.selected());
    EXPECT_TRUE(rig.store.checked().empty());
    EXPECT_FALSE(rig.store.details());
    EXPECT_TRUE(rig.store.uninstallDetails().empty());
    // The leftovers are not the list's: they stay.
    EXPECT_TRUE(rig.store.leftovers());
    EXPECT_EQ(rig.store.checkedLeftovers(), std::set<std::string> { "com.spotify.Client" });
}

TEST(AppsStore, AppsNotScannedAsksForADriveScanAndTheNextLoadForgetsIt)
{
    Rig rig;
    rig.loaded();
    rig.engine.script("app", test::engineLine("app.json"));
    rig.store.select(kGimp);
    rig.store.toggle(kObsidian);
    rig.run();

    // The code decides here, not the message. This refusal is turned into needsDriveScan and its
    // sentence is not shown as a failure. It also empties the list, the ticks, the selection and
    // the details, whereas other failed loads leave the list and ticks in place.
    rig.engine.scriptOnce("apps", failedWithCode("apps", "apps_not_scanned", "Scan the whole drive first."));
    rig.store.load(report(), ScanScope::forFolder("/home/ann/Music"));
    rig.run();
    EXPECT_TRUE(rig.store.needsDriveScan());
    EXPECT_FALSE(rig.store.failure());
    EXPECT_TRUE(rig.store.apps().empty());
    EXPECT_FALSE(rig.store.selected());
    EXPECT_TRUE(rig.store.checked().empty());
    EXPECT_FALSE(rig.store.details());

    // No answer is scripted for this load, and the check comes before the executor runs, so only
    // the start of the load can have cleared the flag.
    rig.store.load(report(), ScanScope::drive());
    EXPECT_FALSE(rig.store.needsDriveScan()) << "cleared as the load starts, before any answer";
    rig.run();
}

TEST(AppsStore, FailedLoadsShowTheirSentenceAndKeepWhatIsShown)
{
    // The answer is a function because the cases differ in kind: some send a line, some finish the
    // request, and one ends the engine. An empty failure means that some sentence must be shown,
    // but its wording is not pinned.
    struct Case
    {
        const char *name;
        std::function<void(ScriptedEngine &, const ScriptedEngine::Request &)> answer;
        std::string failure;
    };
    // The line is captured by value because the returned function is called later, from the table,
    // when this parameter no longer exists.
    const auto answerWith = [](json::Json line) {
        return [line](ScriptedEngine &engine, const ScriptedEngine::Request &r) {
            engine.answer(r, line);
        };
    };
    // Only the status "ok" is accepted for apps; "complete" and "partial" are refused even though
    // the apps in them are intact. Without an error message the store falls back to a sentence
    // naming the command. The undecodable case puts a number where the first app's name belongs,
    // and that one field spoils the whole answer.
    const Case cases[] = {
        { "complete is not ok", answerWith(test::with(appsLine(), "/status", "complete")),
          "The engine couldn\u2019t answer apps." },
        { "partial is not ok", answerWith(test::with(appsLine(), "/status", "partial")),
          "The engine couldn\u2019t answer apps." },
        { "failed with an error",
          [](ScriptedEngine &e, const ScriptedEngine::Request &r) { e.finish(r, "failed", "No desktop entries."); },
          "No desktop entries." },
        { "not found without errors",
          [](ScriptedEngine &e, const ScriptedEngine::Request &r) { e.finish(r, "not_found"); },
          "The engine couldn\u2019t answer apps." },
        { "undecodable", answerWith(test::with(appsLine(), "/results/0/name", 7)), "" },
        { "engine stopped", [](ScriptedEngine &e, const ScriptedEngine::Request &) { e.crash(3); },
          EngineError::exited(3, false).message() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that a stopped engine or a shown failure cannot leak into
        // the next one.
        Rig rig;
        rig.loaded();
        rig.store.toggle(kGimp);
        rig.store.load(report("scan-2"), ScanScope::drive());
        rig.run();
        c.answer(rig.engine, rig.engine.last("apps"));
        rig.run();
        ASSERT_TRUE(rig.store.failure());
        if (!c.failure.empty()) {
            EXPECT_EQ(*rig.store.failure(), c.failure);
        }
        // All four apps and the tick from the first load survive. The undecodable answer is not
        // applied in part either.
        EXPECT_EQ(rig.store.apps().size(), 4u);
        EXPECT_EQ(rig.store.checked(), std::set<std::string> { kGimp });
        EXPECT_FALSE(rig.store.needsDriveScan());
    }

    Rig timing;
    timing.store.load(report(), ScanScope::drive());
    // The request has to be on its way before time moves, so the executor runs once first. Ten
    // seconds without an answer are then enough for the time-out.
    timing.run();
    timing.executor.advance(10s);
    timing.run();
    EXPECT_EQ(timing.store.failure(), EngineError::timedOut("apps").message());
}

TEST(AppsStore, OnlyTheLatestLoadOfEachKindIsApplied)
{
    Rig rig;
    // Both loads are made before anything runs, yet two requests go out: a newer load does not
    // hold back the older one, only the older answer is thrown away.
    rig.store.load(report("first"), ScanScope::drive());
    rig.store.load(report("second"), ScanScope::drive());
    rig.run();
    const auto requests = rig.engine.waiting();
    ASSERT_EQ(requests.size(), 2u);
    // One app is removed from the newer answer so that the size tells which answer was applied: 3
    // for the second load, 4 for the first.
    rig.engine.answer(requests[1], appsWith([](json::Json &apps) { apps.erase(1); }));
    rig.run();
    rig.engine.answer(requests[0], appsLine());
    rig.run();
    EXPECT_EQ(rig.store.apps().size(), 3u) << "the first answer came last and was ignored";
    EXPECT_FALSE(requests[0].cancelled) << "a superseded request is ignored, not cancelled";

    // Details: a later selection, or none, makes an earlier answer stale even without a newer request.
    rig.store.select(kGimp);
    rig.run();
    // Kept before the selection is cleared, so that its answer can be sent when nobody wants it
    // any more.
    const auto gimp = rig.engine.last("app");
    rig.store.select(std::nullopt);
    rig.engine.answer(gimp, test::engineLine("app.json"));
    rig.run();
    EXPECT_FALSE(rig.store.details());
    EXPECT_FALSE(rig.store.detailsFailure());

    // Leftovers.
    rig.store.loadLeftovers();
    rig.store.loadLeftovers();
    rig.run();
    const auto leftovers = rig.engine.waiting();
    ASSERT_EQ(leftovers.size(), 2u);
    rig.engine.answer(leftovers[1],
                      test::with(test::engineLine("leftovers.json"), "/results/groups", json::Json::array()));
    // Both answers are delivered in one run, the newer one first. The older one has groups and the
    // newer has none, so an empty list proves that the late answer changed nothing.
    rig.engine.answer(leftovers[0], test::engineLine("leftovers.json"));
    rig.run();
    ASSERT_TRUE(rig.store.leftovers());
    EXPECT_TRUE(rig.store.leftovers()->groups.empty());
}

TEST(AppsStore, ALoadItsCallerCancelledIsDroppedNotShownAsAFailure)
{
    Rig rig;
    rig.loaded();
    rig.leftoversLoaded();

    bool loaded = false;
    auto apps = rig.store.load(report("scan-2"), ScanScope::drive(), [&] { loaded = true; });
    auto leftovers = rig.store.loadLeftovers();
    rig.run();
    // The cancel reaches the engine only when the executor runs. The engine still answers each
    // request, with "cancelled", and the store has to drop that answer instead of treating it as a
    // status that is not ok.
    apps.cancel();
    leftovers.cancel();
    rig.run();
    EXPECT_TRUE(rig.engine.last("apps").cancelled);
    EXPECT_TRUE(rig.engine.last("leftovers").cancelled);
    rig.engine.finish(rig.engine.last("apps"), "cancelled");
    rig.engine.finish(rig.engine.last("leftovers"), "cancelled");
    rig.run();

    // The callback runs for a cancelled load as well, while the list, the leftovers and both
    // failures stay as they were.
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(rig.store.failure());
    EXPECT_FALSE(rig.store.leftoversFailure());
    EXPECT_EQ(rig.store.apps().size(), 4u);
    EXPECT_TRUE(rig.store.leftovers());
}

TEST(AppsStore, ChecksFollowTheListAndNeverHoldSystemOrInexactApps)
{
    Rig rig;
    rig.loaded();
    // The last id is spelled out as a std::string because a loop over a braced list needs one type
    // for all its elements.
    for (const auto &id : { kGimp, kObsidian, kFiles, kRadio, std::string("/nowhere") })
        rig.store.toggle(id);
    // The package manager's app and the app whose path is not exact cannot be checked.
    EXPECT_EQ(rig.store.checked(), (std::set<std::string> { kGimp, kObsidian }));

    int changes = 0;
    // Connected after the ticks above, so the count holds only what the reloads cause.
    QObject::connect(&rig.store, &AppsStore::checkedChanged, [&] { ++changes; });
    rig.engine.scriptOnce("apps", appsLine());
    rig.store.load(report("scan-2"), ScanScope::drive());
    rig.run();
    EXPECT_EQ(changes, 0) << "a reload that keeps every checked app does not touch the checks";

    // GIMP now comes with the system, Obsidian is gone.
    rig.engine.scriptOnce("apps", appsWith([](json::Json &apps) {
                              // Two reasons to lose a tick in one answer: the app became a system
                              // app, or it is gone. Entry 0 is edited before entry 1 is erased, so
                              // both indexes mean the same apps as in the fixture.
                              apps[0]["system"] = true;
                              apps.erase(1);
                          }));
    rig.store.load(report("scan-3"), ScanScope::drive());
    rig.run();
    EXPECT_TRUE(rig.store.checked().empty());
    // Two ticks were dropped but one signal was sent: the checks are compared and announced once
    // per load.
    EXPECT_EQ(changes, 1);
}

TEST(AppsStore, TheSelectionFollowsTheListAndReloadsItsDetails)
{
    Rig rig;
    rig.engine.script("app", test::engineLine("app.json"));
    rig.loaded();
    rig.store.select(kGimp);
    rig.run();
    ASSERT_TRUE(rig.store.details());
    EXPECT_EQ(rig.store.details()->app.name, "GIMP");

    rig.engine.scriptOnce("apps", appsLine());
    rig.store.load(report("scan-2"), ScanScope::drive());
    rig.run();
    // One request from the selection and one from the reload. Details may have changed with the
    // new scan, so an unchanged selection is not enough to keep them.
    EXPECT_EQ(rig.sent("app").size(), 2u) << "the selected app's details are asked again";
    EXPECT_EQ(rig.store.selected(), kGimp);
    EXPECT_TRUE(rig.store.details());

    // With GIMP gone the selection is cleared, and so are its details. No request is made for it,
    // so the count stays at 2.
    rig.engine.scriptOnce("apps", appsWith([](json::Json &apps) { apps.erase(0); }));
    rig.store.load(report("scan-3"), ScanScope::drive());
    rig.run();
    EXPECT_FALSE(rig.store.selected());
    EXPECT_FALSE(rig.store.details());
    EXPECT_EQ(rig.sent("app").size(), 2u);

    // An id the list does not hold stays selected, without details and without a request.
    rig.store.select("/opt/unlisted");
    rig.run();
    EXPECT_EQ(rig.store.selected(), "/opt/unlisted");
    EXPECT_EQ(rig.sent("app").size(), 2u);
}

TEST(AppsStore, DetailsFailuresShowTheirSentence)
{
    Rig rig;
    rig.loaded();
    // A status without an error gives the general sentence with the command's name in it; the
    // second answer below brings its own message, which is shown word for word.
    rig.engine.scriptOnce("app", ScriptedEngine::line("app", "not_found"));
    rig.store.select(kGimp);
    rig.run();
    EXPECT_EQ(rig.store.detailsFailure(), "The engine couldn\u2019t answer app.");
    rig.engine.scriptOnce("app", failedWithCode("app", "app_not_found", "No app called \"GIMP\" is installed."));
    // Selecting the app that is already selected asks again, so this is also how a failed details
    // request is repeated.
    rig.store.select(kGimp);
    rig.run();
    EXPECT_EQ(rig.store.detailsFailure(), "No app called \"GIMP\" is installed.");
    EXPECT_FALSE(rig.store.details());
}

TEST(AppsStore, UninstallDetailsAreAskedOneAtATimeAndPublishedOnlyWhenAllArrived)
{
    Rig rig;
    // A fifth app made from GIMP's entry with its own name and path. It is exact and not a system
    // app, so it can be uninstalled, and at the end of the list it shows the order of asking.
    rig.engine.scriptOnce("apps", appsWith([](json::Json &apps) {
                              auto third = apps[0];
                              third["name"] = "Krita";
                              third["path"]["display"] = "/home/ann/.local/share/flatpak/app/org.kde.krita";
                              apps.push_back(third);
                          }));
    rig.store.load(report(), ScanScope::drive());
    rig.run();
    const std::string krita = "/home/ann/.local/share/flatpak/app/org.kde.krita";

    // Asked in list order, whatever order the ids come in; system, inexact and unlisted apps left out.
    bool done = false;
    rig.store.loadUninstallDetails({ krita, kRadio, kFiles, "/gone", kObsidian, kGimp }, [&] { done = true; });
    rig.run();
    // Six ids were given and three qualify, but only one request is open. The next goes out only
    // after the answer to this one.
    ASSERT_EQ(rig.engine.waiting().size(), 1u);
    EXPECT_EQ(rig.engine.last("app").args.back(), kGimp);
    rig.engine.answer(rig.engine.last("app"), detailsOf(kGimp, "GIMP"));
    rig.run();
    EXPECT_EQ(rig.engine.last("app").args.back(), kObsidian);
    // GIMP's details have arrived by now but are held back. A reader of the list sees all the
    // confirmed apps or none, not a part of them.
    EXPECT_TRUE(rig.store.uninstallDetails().empty());
    rig.engine.answer(rig.engine.last("app"), detailsOf(kObsidian, "Obsidian"));
    rig.run();
    rig.engine.answer(rig.engine.last("app"), detailsOf(krita, "Krita"));
    rig.run();
    EXPECT_TRUE(done);
    ASSERT_EQ(rig.store.uninstallDetails().size(), 3u);
    EXPECT_EQ(rig.store.uninstallDetails()[2].app.name, "Krita");

    // The second of three fails: one sentence, no third request, nothing published.
    rig.store.loadUninstallDetails({ kGimp, kObsidian, krita });
    rig.run();
    rig.engine.answer(rig.engine.last("app"), detailsOf(kGimp, "GIMP"));
    rig.run();
    rig.engine.finish(rig.engine.last("app"), "failed", "Obsidian is gone.");
    rig.run();
    // Three requests from the first load and two from this one. Krita is not asked once Obsidian
    // has failed, and the three details published earlier are gone as well.
    EXPECT_EQ(rig.sent("app").size(), 5u);
    EXPECT_TRUE(rig.engine.waiting().empty());
    EXPECT_TRUE(rig.store.uninstallDetails().empty());
    EXPECT_EQ(rig.store.detailsFailure(), "Obsidian is gone.");

    // A second load while the first asks: the first stops at its next answer.
    rig.store.loadUninstallDetails({ kGimp, kObsidian });
    rig.run();
    // Kept now, because last("app") names the newer load's request after the next run.
    const auto first = rig.engine.last("app");
    rig.store.loadUninstallDetails({ krita });
    rig.run();
    rig.engine.answer(first, detailsOf(kGimp, "GIMP"));
    rig.run();
    rig.engine.answer(rig.engine.last("app"), detailsOf(krita, "Krita"));
    rig.run();
    EXPECT_TRUE(rig.engine.waiting().empty()) << "the first load asked nothing more";
    ASSERT_EQ(rig.store.uninstallDetails().size(), 1u);
    EXPECT_EQ(rig.store.uninstallDetails()[0].app.name, "Krita");

    // Only apps that cannot be uninstalled: nothing asked.
    const auto asked = rig.sent("app").size();
    rig.store.loadUninstallDetails({ kFiles, kRadio });
    rig.run();
    EXPECT_EQ(rig.sent("app").size(), asked);
    // Krita's details from the load before are dropped too: a load with nothing to ask still
    // replaces what was published.
    EXPECT_TRUE(rig.store.uninstallDetails().empty());

    // A details load empties them.
    rig.store.loadUninstallDetails({ krita });
    rig.run();
    rig.engine.answer(rig.engine.last("app"), detailsOf(krita, "Krita"));
    rig.run();
    ASSERT_FALSE(rig.store.uninstallDetails().empty());
    rig.store.select(kGimp);
    // Checked without running the executor: the list is emptied inside select itself, not when the
    // new details arrive.
    EXPECT_TRUE(rig.store.uninstallDetails().empty());
}

TEST(AppsStore, LeftoversKeepTheirTicksWhileDeletableAndClearOnARefusal)
{
    Rig rig;
    rig.leftoversLoaded();
    rig.store.toggleLeftover("com.spotify.Client");
    // Held back (no offered item) and lossy-only groups cannot be ticked.
    rig.store.toggleLeftover("org.mozilla.Thunderbird");
    rig.store.toggleLeftover("io.example.Old");
    rig.store.toggleLeftover("not.listed");
    EXPECT_EQ(rig.store.checkedLeftovers(), std::set<std::string> { "com.spotify.Client" });
    // Only the one group that took its tick is counted; the three refused ids add nothing.
    EXPECT_EQ(rig.store.checkedLeftoverBytes(), 1'126'400'000u);

    // A time-out keeps what is shown.
    rig.store.loadLeftovers();
    rig.run();
    // The scripted answer was used up by the first load, so this request waits until its time runs
    // out.
    rig.executor.advance(10s);
    rig.run();
    EXPECT_EQ(rig.store.leftoversFailure(), EngineError::timedOut("leftovers").message());
    EXPECT_TRUE(rig.store.leftovers());
    EXPECT_FALSE(rig.store.checkedLeftovers().empty());

    // A new answer where the group is no longer deletable drops its tick.
    auto held = test::engineLine("leftovers.json");
    // Each item has to be held back. A group stays deletable while it has an offered item with an
    // exact path, so changing only one of several might leave the tick in place.
    for (auto &item : held["results"]["groups"][0]["items"])
        item["offered"] = false;
    rig.leftoversLoaded(held);
    EXPECT_FALSE(rig.store.leftoversFailure());
    EXPECT_TRUE(rig.store.checkedLeftovers().empty());

    // An answer that is not ok clears the list and the ticks.
    rig.leftoversLoaded();
    rig.store.toggleLeftover("com.spotify.Client");
    // An answer that came but is not ok counts as a refusal and clears the list, unlike a
    // time-out. It also differs from the apps list, which a "partial" answer leaves standing.
    rig.engine.scriptOnce("leftovers", ScriptedEngine::line("leftovers", "partial"));
    rig.store.loadLeftovers();
    rig.run();
    EXPECT_FALSE(rig.store.leftovers());
    EXPECT_TRUE(rig.store.checkedLeftovers().empty());
    EXPECT_EQ(rig.store.leftoversFailure(), "The engine couldn\u2019t answer leftovers.");
}

TEST(AppsStore, LeftoversDeletionSendsExactlyTheConfirmedGroupsOfferedExactItems)
{
    Rig rig;
    const auto line = test::leftoversWithSecondGroup();
    rig.leftoversLoaded(line);
    rig.store.toggleLeftover("com.spotify.Client");
    rig.store.toggleLeftover("org.example.Gone");

    // What the confirmation showed, taken when it opened; a reload meanwhile shows one group less.
    const auto shown = rig.store.checkedLeftoverGroups();
    auto fewer = line;
    fewer["results"]["groups"].erase(0);
    rig.leftoversLoaded(fewer);
    ASSERT_EQ(rig.store.checkedLeftovers(), std::set<std::string> { "org.example.Gone" });

    // Refused while another long job holds the job centre: nothing sent, the ticks stay.
    ASSERT_TRUE(rig.jobs.tryStart(JobCenter::Job::Scan));
    EXPECT_FALSE(rig.store.deleteLeftovers(shown));
    EXPECT_TRUE(rig.sent("apply").empty());
    EXPECT_FALSE(rig.store.checkedLeftovers().empty());
    rig.jobs.finish(JobCenter::Job::Scan);

    // The groups passed in decide what is deleted, not the current list: Spotify's is no longer
    // listed or ticked and is still sent. The ticks go as soon as the deletion is accepted, before
    // the engine has answered.
    ASSERT_TRUE(rig.store.deleteLeftovers(shown));
    EXPECT_TRUE(rig.store.checkedLeftovers().empty());
    EXPECT_EQ(rig.cleanup.kind(), CleanupStore::Kind::leftovers);
    rig.run();
    const auto apply = rig.engine.last("apply");
    // The second argument is the path of the selection file, so its content is what the engine
    // will act on. Spotify's group gives two paths and the second group one, because its
    // /home/ann/.config/gone is not offered.
    EXPECT_EQ(test::readFile(apply.args[1]),
              SelectionFile::contents({ "/home/ann/.var/app/com.spotify.Client", "/home/ann/.config/spotify",
                                        "/home/ann/.var/app/org.example.Gone" }));
    rig.engine.answer(apply, test::engineLine("apply.json"));
    rig.run();
}
