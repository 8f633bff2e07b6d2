// The Apps page inside the main window over a fixture engine: the list, a selected app's details, checked
// apps with the bar, an uninstall running, ended and refused, the drive-scan request, no scan, a failed
// load, no apps and a first scan running; the Leftovers page with groups, ticked, deleting, deleted and
// with none; and the uninstall sheet for one running app and for two apps.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/apps/AppsView.h"
#include "Disk_Sorvik/apps/UninstallSheet.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/QtExecutor.h"
#include "shared/core/JsonDecode.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/FixtureEngine.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace sorvik::render {
namespace {

using json::Json;

const QString kView = QStringLiteral("apps");

// Builds one engine reply as text. Any status other than "ok" gives exit code 1, and null results
// leave the key out: a "not_found" report carries exit code 1 and no results. An empty array is
// not null, so it is sent as results.
std::string answer(const std::string &command, Json results, const std::string &status = "ok",
                   Json errors = Json::array())
{
    Json line = { { "schema_version", 5 },
                  { "command", command },
                  { "status", status },
                  { "exit_code", status == "ok" ? 0 : 1 },
                  { "errors", std::move(errors) },
                  { "warnings", Json::array() } };
    if (!results.is_null())
        line["results"] = std::move(results);
    return line.dump();
}

// The innermost pairs form one object with a code and a message, and the array around it makes
// that the single entry of the errors list. Results are left out.
std::string failure(const std::string &command, const std::string &code, const std::string &message)
{
    return answer(command, nullptr, "failed", Json::array({ { { "code", code }, { "message", message } } }));
}

Json path(const std::string &display)
{
    return { { "display", display }, { "lossy", false } };
}

// The total is derived here, so it can't drift from its two parts: 412 and 97 units give 509. A
// null version leaves the key out, which is how an app without a known version is sent.
Json app(const std::string &name, const std::string &id, const char *version, const std::string &where,
         std::uint64_t bytes, std::uint64_t data, std::uint64_t dataCount, bool system = false)
{
    Json j = { { "name", name },
               { "bundle_id", id },
               { "path", path(where) },
               { "system", system },
               { "allocated_bytes", bytes },
               { "leftover_bytes", data },
               { "leftover_count", dataCount },
               { "total_bytes", bytes + data } };
    if (version)
        j["version"] = version;
    return j;
}

// Used by both the list and the details, so the two replies describe the same app. The leftover
// count of 4 has to match the number of entries in gimpDetails().
Json gimp()
{
    return app("GIMP", "org.gimp.GIMP", "2.10.36", "/home/ann/.local/share/flatpak/app/org.gimp.GIMP", 412 * kMB,
               97 * kMB, 4);
}

// The rows differ on purpose of coverage: one has no version, and the last is a system app with no
// leftovers. Their order matters, since addSheet() takes the second row by its index.
Json appList()
{
    return Json::array({
        gimp(),
        app("Obsidian", "obsidian", "1.5.3", "/home/ann/Applications/Obsidian-1.5.3.AppImage", 116 * kMB, 2'400'000, 2),
        app("Zed", "dev.zed.Zed", "0.118.3", "/home/ann/.local/share/applications/dev.zed.Zed.desktop", 8192, 310 * kMB,
            3),
        app("Steam", "com.valvesoftware.Steam", "1.0.0.78", "/var/lib/flatpak/app/com.valvesoftware.Steam", 1'240 * kMB,
            3'900 * kMB, 2),
        app("Spotify", "spotify", nullptr, "/snap/spotify", 183 * kMB, 41 * kMB, 1),
        app("Calculator", "org.gnome.Calculator", "43.0.1", "/usr/share/applications/org.gnome.Calculator.desktop",
            5'200'000, 0, 0, true),
    });
}

Json leftover(const std::string &where, const std::string &location, const char *confidence,
              const std::string &evidence, std::uint64_t bytes, bool shared = false)
{
    return { { "path", path(where) },  { "location", location },     { "confidence", confidence },
             { "evidence", evidence }, { "allocated_bytes", bytes }, { "needs_admin", false },
             { "shared", shared } };
}

// Four leftovers that between them carry high, medium and low confidence. The last is also marked
// shared, and it is the one uninstallAnswer() reports as kept. The estimate equals the app's
// total, 412 + 97 = 509 units.
Json gimpDetails()
{
    return {
        { "app", gimp() },
        { "leftovers",
          Json::array({
              leftover("/home/ann/.config/GIMP", "Settings (~/.config)", "high", "Named after the app's id.",
                       1'300'000),
              leftover("/home/ann/.cache/gimp", "Cache (~/.cache)", "medium", "Named like the app's id.", 78 * kMB),
              leftover("/home/ann/.var/app/org.gimp.GIMP", "Flatpak data (~/.var/app)", "high",
                       "The Flatpak keeps this app's data here.", 17 * kMB),
              leftover("/home/ann/.local/share/gegl-0.4", "App data (~/.local/share)", "low",
                       "Used by GIMP's image library.", 400'000, true),
          }) },
        { "estimated_freed_bytes", 509 * kMB }
    };
}

// The reply to a finished uninstall. The figures are written by hand and have to agree:
// 182,400,000,000 used before, less 508,300,000 freed, leaves 181,891,700,000 used after. The
// paths are those of gimpDetails(), split into deleted items and the one that was kept.
Json uninstallAnswer()
{
    const auto item = [](const std::string &where, std::uint64_t bytes) {
        return Json { { "path", path(where) }, { "outcome", { { "result", "deleted" }, { "bytes", bytes } } } };
    };
    return { { "app",
               { { "name", "GIMP" },
                 { "bundle_id", "org.gimp.GIMP" },
                 { "path", path("/home/ann/.local/share/flatpak/app/org.gimp.GIMP") } } },
             { "freed_bytes", 508'300'000 },
             { "used_before_bytes", 182'400'000'000ull },
             { "used_after_bytes", 181'891'700'000ull },
             { "items",
               Json::array({ item("/home/ann/.local/share/flatpak/app/org.gimp.GIMP", 412 * kMB),
                             item("/home/ann/.config/GIMP", 1'300'000), item("/home/ann/.cache/gimp", 78 * kMB),
                             item("/home/ann/.var/app/org.gimp.GIMP", 17 * kMB) }) },
             { "kept",
               Json::array({ { { "path", path("/home/ann/.local/share/gegl-0.4") },
                               { "location", "App data (~/.local/share)" },
                               { "allocated_bytes", 400'000 },
                               { "reason", "You chose to keep it." } } }) } };
}

// A reason in held does two things: it adds the held object and turns offered off for the group.
// Without an age the last-changed key is left out. The size is the caller's figure and isn't
// summed from the items, so a change to an item needs a change here too, as in 208 + 4 = 212 for
// the third group.
Json group(const std::string &id, std::uint64_t bytes, Json items, std::optional<std::chrono::hours> age,
           const char *held = nullptr)
{
    Json g = { { "bundle_id", id }, { "allocated_bytes", bytes }, { "offered", !held }, { "items", std::move(items) } };
    if (age)
        g["last_changed_unix_ms"] = unixMsAgo(*age);
    if (held)
        g["held"] = { { "kind", "recently_used" }, { "detail", held } };
    return g;
}

Json item(const std::string &where, const char *location, std::uint64_t bytes, bool offered = true)
{
    return { { "path", path(where) }, { "location", location }, { "allocated_bytes", bytes }, { "offered", offered } };
}

// Each group shows a different case: both items offered; the whole group held back because it
// changed 50 hours ago; one item offered and one not; and no known date. One folder is also listed
// as not inspected.
Json leftovers()
{
    using std::chrono::hours;
    return {
        { "groups",
          Json::array({
              group(
                  "com.spotify.Client", 1'126 * kMB,
                  Json::array({ item("/home/ann/.var/app/com.spotify.Client", "Flatpak data (~/.var/app)", 1'124 * kMB),
                                item("/home/ann/.config/spotify", "Settings (~/.config)", 2'400'000) }),
                  hours(24 * 23)),
              group("org.mozilla.Thunderbird", 734 * kMB,
                    Json::array({ item("/home/ann/.var/app/org.mozilla.Thunderbird", "Flatpak data (~/.var/app)",
                                       734 * kMB, false) }),
                    hours(50), "Used in the last 30 days"),
              group("io.github.shiftey.Desktop", 212 * kMB,
                    Json::array(
                        { item("/home/ann/.var/app/io.github.shiftey.Desktop", "Flatpak data (~/.var/app)", 208 * kMB),
                          item("/home/ann/.config/GitHub Desktop", "Settings (~/.config)", 4 * kMB, false) }),
                    hours(24 * 95)),
              group("telegram-desktop", 96 * kMB,
                    Json::array({ item("/home/ann/snap/telegram-desktop", "Snap data (~/snap)", 96 * kMB) }),
                    std::nullopt),
          }) },
        { "not_inspected", Json::array({ path("/home/ann/.local/share/containers") }) }
    };
}

// A saved scan of the drive that started five minutes ago.
std::string report()
{
    // The start is counted back from now, so the scan's age stays at five minutes whenever the
    // renders run. The scope is the whole drive, with its root at "/".
    return Json({ { "schema_version", 5 },
                  { "command", "report" },
                  { "status", "ok" },
                  { "exit_code", 0 },
                  { "errors", Json::array() },
                  { "warnings", Json::array() },
                  { "scan_id", "4f1c2a9e-0b7d-4d6e-9a51-2c8e7f3b1d06" },
                  { "started_at_unix_ms", unixMsAgo(std::chrono::minutes(5)) },
                  { "elapsed_ms", 2318 },
                  { "scope", { { "kind", "drive" }, { "root", path("/") } } },
                  { "metrics", { { "files_seen", 96412 }, { "allocated_bytes", 7516192768ull } } } })
        .dump();
}

// Replies by command name. Scenes take a copy and replace or add single entries. There is none for
// "uninstall" or "apply": a scene that shows such a job under way relies on that, and one that
// shows it finished adds the reply.
FixtureEngine::Answers engine()
{
    return { { "access", answer("access", { { "status", "granted" } }) },
             { "report", report() },
             { "apps", answer("apps", appList()) },
             { "app", answer("app", gimpDetails()) },
             { "leftovers", answer("leftovers", leftovers()) } };
}

// Finds the page among the window's descendants. leftoversScene() uses the result straight away,
// so the window must already hold the page when a scene is prepared.
AppsView *page(MainWindow &window)
{
    return window.findChild<AppsView *>();
}

// Runs once, as soon as the list has loaded.
void onceListed(AppModel &model, std::function<void(AppModel &)> action)
{
    // The action is moved out of the shared holder before it is called, so an appsChanged that it
    // sets off itself finds nothing pending and can't run it twice. An empty list leaves it
    // waiting. It reacts to the signal alone, so it has to be connected before the list arrives.
    auto pending = std::make_shared<std::function<void(AppModel &)>>(std::move(action));
    QObject::connect(&model.apps(), &AppsStore::appsChanged, &model.apps(), [&model, pending] {
        if (*pending && !model.apps().apps().empty())
            std::exchange(*pending, nullptr)(model);
    });
}

// Runs once, as soon as both the list and the leftovers have loaded.
void onceLeftovers(AppModel &model, std::function<void(AppModel &)> action)
{
    auto pending = std::make_shared<std::function<void(AppModel &)>>(std::move(action));
    // Both signals share one pending action, because either reply may come first. Whichever
    // completes the pair runs it, and the other then finds it gone.
    const auto run = [&model, pending] {
        if (*pending && model.apps().leftovers() && !model.apps().apps().empty())
            std::exchange(*pending, nullptr)(model);
    };
    QObject::connect(&model.apps(), &AppsStore::leftoversChanged, &model.apps(), run);
    QObject::connect(&model.apps(), &AppsStore::appsChanged, &model.apps(), run);
}

// The base of the window scenes here: standard replies, the saved scan loaded, the Apps page
// selected, and then the scene's own step. That step is kept by value because prepare runs after
// this function has returned.
WindowScene scene(std::function<void(AppModel &, MainWindow &)> then = {})
{
    WindowScene scene;
    scene.answers = engine();
    scene.size = { 1040, 640 };
    scene.prepare = [then](AppModel &model, MainWindow &window) {
        model.scan().loadSaved();
        model.navigation().setSelection(SidebarItem::apps);
        if (then)
            then(model, window);
    };
    // Needs at least one app in the list. A scene whose list stays empty or fails has to put in
    // its own test, or it would never count as settled.
    scene.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().hasLoaded() && !model.apps().apps().empty();
    };
    return scene;
}

// Apps are selected, ticked and uninstalled by path, not by bundle id, so these must stay equal to
// the paths in gimp() and appList().
const std::string kGimp = "/home/ann/.local/share/flatpak/app/org.gimp.GIMP";
const std::string kObsidian = "/home/ann/Applications/Obsidian-1.5.3.AppImage";

void addInstalled(RenderList &list)
{
    WindowScenes::add(list, kView, QStringLiteral("list"), scene());

    WindowScene selected =
        scene([](AppModel &model, MainWindow &) { onceListed(model, [](AppModel &m) { m.apps().select(kGimp); }); });
    // Selecting an app asks for its details, which come as a separate reply. A loaded list would
    // be too early a moment to draw.
    selected.settled = [](AppModel &model) {
        return model.apps().details().has_value();
    };
    WindowScenes::add(list, kView, QStringLiteral("selected"), selected);

    WindowScene checked = scene([](AppModel &model, MainWindow &) {
        onceListed(model, [](AppModel &m) {
            m.apps().toggle(kGimp);
            m.apps().toggle(kObsidian);
            m.apps().select(kGimp);
        });
    });
    // Waits for both ticks and for the details, since this picture shows the bar and the details
    // together.
    checked.settled = [](AppModel &model) {
        return model.apps().checked().size() == 2 && model.apps().details();
    };
    WindowScenes::add(list, kView, QStringLiteral("checked"), checked);

    // The engine takes the uninstall and reports progress, but has not answered yet.
    WindowScene uninstalling = scene([](AppModel &model, MainWindow &) {
        // The uninstall takes an app's path together with the paths to remove, the app itself
        // among them. The progress is put in by hand and fits that request: one item done out of
        // three paths.
        onceListed(model, [](AppModel &m) {
            m.apps().toggle(kGimp);
            m.cleanup().uninstall({ { kGimp, { kGimp, "/home/ann/.config/GIMP", "/home/ann/.cache/gimp" } } });
            ProgressEvent event;
            event.phase = ProgressEvent::Phase::Deleting;
            event.itemsDone = 1;
            event.itemsTotal = 3;
            m.cleanup().progress().setLatest(event);
        });
    });
    uninstalling.settled = [](AppModel &model) {
        return model.cleanup().isRunning();
    };
    WindowScenes::add(list, kView, QStringLiteral("bar-uninstalling"), uninstalling);

    // The same steps as the running scene. The added reply is what lets the job end, so the test
    // has to change from running to finished.
    WindowScene uninstalled = uninstalling;
    uninstalled.answers["uninstall"] = answer("uninstall", uninstallAnswer());
    uninstalled.settled = [](AppModel &model) {
        return model.cleanup().state().is == CleanupState::Case::finished;
    };
    WindowScenes::add(list, kView, QStringLiteral("bar-uninstalled"), uninstalled);

    // Here the engine turns the request down. The failed reply carries its own message, and the
    // scene is ready when the cleanup reaches its failed state, not when it finishes.
    WindowScene refused = scene([](AppModel &model, MainWindow &) {
        onceListed(model, [](AppModel &m) {
            const std::string steam = "/var/lib/flatpak/app/com.valvesoftware.Steam";
            m.cleanup().uninstall({ { steam, { steam } } });
        });
    });
    refused.answers["uninstall"] = failure("uninstall", "needs_admin",
                                           "Steam is installed for all users. Remove it with: flatpak uninstall "
                                           "--system com.valvesoftware.Steam");
    refused.settled = [](AppModel &model) {
        return model.cleanup().state().is == CleanupState::Case::failed;
    };
    WindowScenes::add(list, kView, QStringLiteral("bar-refused"), refused);
}

void addStates(RenderList &list)
{
    // This error code leads to needsDriveScan(), while the "io_error" further down shows up as
    // failure(). Both leave the list empty, so each scene waits for its own sign.
    WindowScene notScanned = scene();
    notScanned.answers["apps"] = failure("apps", "apps_not_scanned", "Apps are listed from a scan of the whole drive.");
    notScanned.settled = [](AppModel &model) {
        return model.apps().needsDriveScan();
    };
    WindowScenes::add(list, kView, QStringLiteral("not-scanned"), notScanned);

    // A missing report still counts as loaded, so the test keeps that condition and drops the one
    // on the list.
    WindowScene noScan = scene();
    noScan.answers["report"] = answer("report", nullptr, "not_found");
    noScan.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().hasLoaded();
    };
    WindowScenes::add(list, kView, QStringLiteral("no-scan"), noScan);

    WindowScene failed = scene();
    failed.answers["apps"] = failure("apps", "io_error", "The application folders couldn’t be read.");
    failed.settled = [](AppModel &model) {
        return model.apps().failure().has_value();
    };
    WindowScenes::add(list, kView, QStringLiteral("load-failed"), failed);

    // The reply succeeds with an empty array, which is sent as results. The test also rules out a
    // failure, because a failed load has an empty list too.
    WindowScene none = scene();
    none.answers["apps"] = answer("apps", Json::array());
    none.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().hasLoaded() && model.apps().apps().empty() &&
            !model.apps().failure();
    };
    WindowScenes::add(list, kView, QStringLiteral("no-apps"), none);

    // The first scan runs: no saved report, and the engine keeps scanning.
    WindowScene scanning = scene([](AppModel &model, MainWindow &) { model.scan().scan(); });
    scanning.answers["report"] = answer("report", nullptr, "not_found");
    // The scan job is still going when the picture is taken, so the test looks for the scanning
    // state and not for a loaded report.
    scanning.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().job().is(ScanJob::Kind::scanning);
    };
    WindowScenes::add(list, kView, QStringLiteral("scanning"), scanning);
}

// Opens the leftovers page and hands the optional step to onceLeftovers(), so it can tick groups
// that have already loaded. Scenes that pass a step replace the settled test, since loaded
// leftovers don't show that the step has run.
WindowScene leftoversScene(std::function<void(AppModel &)> then = {})
{
    WindowScene leftovers = scene([then](AppModel &model, MainWindow &window) {
        page(window)->setPage(AppsView::Page::leftovers);
        if (then)
            onceLeftovers(model, then);
    });
    leftovers.settled = [](AppModel &model) {
        return model.apps().leftovers().has_value();
    };
    return leftovers;
}

void addLeftovers(RenderList &list)
{
    WindowScenes::add(list, kView, QStringLiteral("leftovers"), leftoversScene());

    // A reply without groups is still a reply: leftovers() then holds a value, and the settled
    // test from leftoversScene() serves unchanged.
    WindowScene none = leftoversScene();
    none.answers["leftovers"] =
        answer("leftovers", { { "groups", Json::array() }, { "not_inspected", Json::array() } });
    WindowScenes::add(list, kView, QStringLiteral("leftovers-none"), none);

    // Groups are ticked by bundle id, where apps go by path. Both ids belong to groups that are
    // offered; the held one is left alone.
    WindowScene ticked = leftoversScene([](AppModel &model) {
        model.apps().toggleLeftover("com.spotify.Client");
        model.apps().toggleLeftover("io.github.shiftey.Desktop");
    });
    ticked.settled = [](AppModel &model) {
        return model.apps().checkedLeftovers().size() == 2;
    };
    WindowScenes::add(list, kView, QStringLiteral("leftovers-checked"), ticked);

    // The group has to be ticked first, because checkedLeftoverGroups() supplies what is deleted.
    // With no reply to "apply" the job stays running.
    WindowScene deleting = leftoversScene([](AppModel &model) {
        model.apps().toggleLeftover("com.spotify.Client");
        model.apps().deleteLeftovers(model.apps().checkedLeftoverGroups());
    });
    deleting.settled = [](AppModel &model) {
        return model.cleanup().isRunning();
    };
    WindowScenes::add(list, kView, QStringLiteral("leftovers-deleting"), deleting);

    // Deleting leftovers is answered under "apply", not "uninstall". The items are the two paths
    // of the ticked group, so the outcome matches what was asked for.
    WindowScene deleted = deleting;
    deleted.answers["apply"] =
        answer("apply",
               { { "freed_bytes", 1'126'400'000 },
                 { "items",
                   Json::array({ { { "path", path("/home/ann/.var/app/com.spotify.Client") },
                                   { "outcome", { { "result", "deleted" }, { "bytes", 1'124 * kMB } } } },
                                 { { "path", path("/home/ann/.config/spotify") },
                                   { "outcome", { { "result", "deleted" }, { "bytes", 2'400'000 } } } } }) } });
    deleted.settled = [](AppModel &model) {
        return model.cleanup().state().is == CleanupState::Case::finished;
    };
    WindowScenes::add(list, kView, QStringLiteral("leftovers-deleted"), deleted);
}

// ---- the uninstall sheet ------------------------------------------------------------------------

// Reports a fixed set of apps as running.
class StillRunning final : public RunningApps
{
public:
    explicit StillRunning(std::set<std::string> ids)
        : m_ids(std::move(ids))
    { }
    // Returns the fixed ids whichever apps are asked about. Since quit() does nothing, an app
    // reported here goes on running however often it is asked to quit.
    std::set<std::string> running(const std::vector<AppProcesses::App> &) override { return m_ids; }
    void quit(const AppProcesses::App &) override { }

private:
    std::set<std::string> m_ids;
};

// The sheet as it sits over the window, drawn on the canvas, with the stores it hands the uninstall to.
class SheetShot : public QWidget
{
public:
    // The engine gets no replies, since the sheet is drawn from the details passed in. Whether
    // apps are expected to run is noted in the initializers, before the body moves the set away.
    SheetShot(std::vector<AppDetails> details, std::set<std::string> running)
        : m_client([] { return std::make_unique<FixtureEngine>(FixtureEngine::Answers {}); }, m_main)
        , m_scan(m_client, m_settings, m_main, m_clock, &m_jobs)
        , m_cleanup(m_client, m_scan, m_main)
        , m_expectRunning(!running.empty())
    {
        m_sheet = new UninstallSheet(std::move(details), m_cleanup, m_jobs,
                                     std::make_shared<StillRunning>(std::move(running)), this);
        // Makes the sheet an ordinary child widget instead of a window of its own, so the layout
        // can place it and it is drawn as part of this one.
        m_sheet->setWindowFlags(Qt::Widget);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_sheet);
        resize(560, 560);
    }

    // With no running apps expected there is nothing to wait for. Otherwise the sheet must first
    // have taken in the running ids, or the picture would miss them.
    bool settled() const { return !m_expectRunning || !m_sheet->runningIDs().empty(); }

private:
    // Members are built in this order, and the later ones are handed the earlier: the client needs
    // the executor, the scan store needs the five above it, and the cleanup store needs the scan
    // store.
    QtExecutor m_main;
    EngineClient m_client;
    MemorySettingsStore m_settings;
    SystemClock m_clock;
    JobCenter m_jobs;
    ScanStore m_scan;
    CleanupStore m_cleanup;
    UninstallSheet *m_sheet;
    bool m_expectRunning;
};

// Goes through text so that the fixture is read by the JSON decoder and not filled in field by
// field.
AppDetails decodeDetails(Json details)
{
    return json::decodeText<AppDetails>(details.dump());
}

void addSheet(RenderList &list)
{
    // Returns a factory that runs later, so it holds copies of the details and the ids. Each call
    // decodes them afresh and builds a new widget.
    const auto sheet = [](std::vector<Json> details, std::set<std::string> running) {
        return [details, running](RenderContext &) -> QWidget * {
            std::vector<AppDetails> decoded;
            for (const auto &d : details)
                decoded.push_back(decodeDetails(d));
            return new SheetShot(std::move(decoded), running);
        };
    };
    const auto ready = [](QWidget *shot) {
        // The cast is unchecked. It holds because this test is passed only with renders whose
        // factory makes a SheetShot.
        return static_cast<SheetShot *>(shot)->settled();
    };
    // The running id must equal the bundle id in the details, since running apps are reported by
    // bundle id and not by path.
    list.add(kView, QStringLiteral("sheet-running"), sheet({ gimpDetails() }, { "org.gimp.GIMP" }), ready);

    // Takes the second row of appList(), so reordering that list would pair these leftovers with
    // another app. No app is running here, so the sheet is ready at once.
    Json obsidian = { { "app", appList()[1] },
                      { "leftovers",
                        Json::array({ leftover("/home/ann/.config/obsidian", "Settings (~/.config)", "medium",
                                               "Named after the app's program obsidian.", 2'400'000),
                                      leftover("/home/ann/.local/share/applications/obsidian.desktop",
                                               "Menu entry (~/.local/share/applications)", "high",
                                               "The menu entry that starts the app.", 4096) }) },
                      { "estimated_freed_bytes", 118 * kMB } };
    list.add(kView, QStringLiteral("sheet-two-apps"), sheet({ gimpDetails(), obsidian }, {}), ready);
}

} // namespace

// Each group builds its scenes from fresh replies, so the calls don't depend on one another. Their
// order is the order in which the renders are added.
void appsRenders(RenderList &list)
{
    addInstalled(list);
    addStates(list);
    addLeftovers(list);
    addSheet(list);
}

} // namespace sorvik::render
