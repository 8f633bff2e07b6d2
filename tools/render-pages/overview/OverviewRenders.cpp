// The Overview page inside the main window: before any scan, the first scan early and late, a rescan
// over the old report, the report with its ring (also with a slice pointed at), the cards being edited,
// all cards hidden, a folder report, a narrow and a wide window, and the failed-scan and stopped-engine
// messages.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/overview/ReportView.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/overview/OverviewView.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <chrono>

namespace sorvik::render {
namespace {

// The nine buckets add up to 214,748,364,800 bytes and 1,843,297 files, the same totals
// driveReport() gives. Keep both sums when changing a bucket. The key "developer" is also used by
// the scene that points at a slice.
const std::string kBreakdown = "{" + kHead +
    R"(,"command":"breakdown","results":{"total_allocated_bytes":214748364800,"buckets":[)"
    R"({"bucket":"applications","label":"Apps","allocated_bytes":9663676416,"files":61234},)"
    R"({"bucket":"app_data","label":"App data","allocated_bytes":18253611008,"files":204877},)"
    R"({"bucket":"developer","label":"Developer","allocated_bytes":42949672960,"files":912044},)"
    R"({"bucket":"ai_agents","label":"AI agents","allocated_bytes":1073741824,"files":5120},)"
    R"({"bucket":"documents","label":"Documents","allocated_bytes":5368709120,"files":18230},)"
    R"({"bucket":"media","label":"Photos, music and videos","allocated_bytes":85899345920,"files":40211},)"
    R"({"bucket":"downloads","label":"Downloads","allocated_bytes":8589934592,"files":712},)"
    R"({"bucket":"system","label":"System","allocated_bytes":32212254720,"files":590112},)"
    R"({"bucket":"other","label":"Other","allocated_bytes":10737418240,"files":10757}]}})";
// The individual findings are left empty; each of the four groups has its count and size in
// totals, and unlike a clean drive none of them is zero.
const std::string kFindings = "{" + kHead +
    R"(,"command":"findings","results":{"findings":[],"totals":{"safe":{"allocated_bytes":4328521728,"count":4},)"
    R"("excluded":{"allocated_bytes":1073741824,"count":1},"review":{"allocated_bytes":10435428352,"count":2},)"
    R"("keep":{"allocated_bytes":268435456,"count":1}},"truncated":0}})";

// The engine's answer to a scan the user stopped.
const std::string kStoppedScan = R"({"schema_version":5,"command":"scan","status":"cancelled","exit_code":130,)"
                                 R"("errors":[],"warnings":[]})";

// Gives the start time as text, ready to be joined into the JSON as a number. For example, 60
// yields the current time less 3,600,000 milliseconds.
std::string startedMinutesAgo(int minutes)
{
    const auto started = unixMsAgo(std::chrono::minutes(minutes));
    return std::to_string(started);
}

// A saved scan of the drive (its root and a separate /home), an hour old, with two unreadable folders.
std::string driveReport()
{
    return "{" + kHead + R"(,"command":"report","scan_id":"3f1c9a52","started_at_unix_ms":)" + startedMinutesAgo(60) +
        R"(,"elapsed_ms":48210,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
        R"("metrics":{"files_seen":1843297,"allocated_bytes":214748364800},)"
        R"("coverage_details":{"capacity":{"volume_name":"debian-root","total_bytes":510770802688,)"
        R"("used_bytes":229312061440,"free_bytes":281458741248,"hidden_bytes":14563696640}},)"
        R"("read_errors":{"actionable_total":2}})";
}

// root as it stands in JSON (escapes left in).
std::string folderReport(const std::string &root = "/home/ana/Projects")
{
    return "{" + kHead + R"(,"command":"report","scan_id":"b82e04d1","started_at_unix_ms":)" + startedMinutesAgo(5) +
        R"(,"elapsed_ms":2318,"scope":{"kind":"path","root":{"display":")" + root +
        R"(","lossy":false}},)"
        R"("metrics":{"files_seen":96412,"allocated_bytes":7516192768},"read_errors":{"actionable_total":0}})";
}

// The drive's report with its breakdown and totals arrived.
WindowScene report()
{
    // Only the answers and the settled check are changed; the prepare step stays the one
    // withoutReport() supplies. Scenes that need other steps replace it on their own copy.
    WindowScene scene = WindowScenes::withoutReport();
    scene.answers["report"] = driveReport();
    scene.answers["breakdown"] = kBreakdown;
    scene.answers["findings"] = kFindings;
    // Looks at the model and not at the widgets, so it also works for scenes in which the card
    // showing the breakdown is hidden.
    scene.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().report() && model.overview().breakdown();
    };
    return scene;
}

// Fills in the phase and the three counters; other fields keep the defaults of ProgressEvent.
ProgressEvent walking(std::uint64_t folders, std::uint64_t files, std::uint64_t bytes)
{
    ProgressEvent event;
    event.phase = ProgressEvent::Phase::Walking;
    event.directoriesRead = folders;
    event.filesSeen = files;
    event.allocatedBytes = bytes;
    return event;
}

// A first scan that is still running. An empty event stands for a scan that has not yet reported
// any progress, a filled one for a scan well under way.
WindowScene scanning(std::optional<ProgressEvent> event)
{
    // No answer for the scan command is added here, in contrast to the failed and stopped scenes,
    // which need the scan to end.
    WindowScene scene = WindowScenes::withoutReport();
    // The load and the scan are started one after the other without a callback, as there is no
    // older report to wait for. The event is copied into the closure because this runs after
    // scanning() has returned.
    scene.prepare = [event](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.scan().scan();
        model.scan().progress().setLatest(event);
    };
    // hasLoaded() is checked in place of report(): with no saved report, waiting for one would
    // never end. The job must also still be scanning, or the picture would show a different state.
    scene.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().hasLoaded() &&
            model.scan().job().is(ScanJob::Kind::scanning);
    };
    return scene;
}

void addMessages(RenderList &list)
{
    WindowScenes::add(list, kOverviewView, QStringLiteral("noscan"), WindowScenes::withoutReport());

    // An engine that reports it may not read every folder.
    WindowScene noAccess = WindowScenes::withoutReport();
    // Replaces the access answer with one whose command succeeds but whose result is not_granted.
    // The refusal is in the results, not in the status or the error list.
    noAccess.answers["access"] = R"({"schema_version":5,"command":"access","status":"ok","exit_code":0,"errors":[],)"
                                 R"("warnings":[],"results":{"status":"not_granted"}})";
    // The access check is requested explicitly, and its outcome is what the settled check waits
    // for along with the load.
    noAccess.prepare = [](AppModel &model, MainWindow &) {
        model.access().check();
        model.scan().loadSaved();
    };
    // Both answers are needed. With the load alone, the page could be captured before it knows
    // that access is missing.
    noAccess.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().hasLoaded() &&
            model.access().status() == AccessStatus::notGranted;
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("noscan-access"), noAccess);

    WindowScene failed = WindowScenes::withoutReport();
    // The message is split over two raw literals, and the space at the end of the first one keeps
    // the words apart. The status "failed" is what sets this answer apart from kStoppedScan with
    // "cancelled".
    failed.answers["scan"] = R"({"schema_version":5,"command":"scan","status":"failed","exit_code":1,)"
                             R"("errors":[{"code":"scan_failed","message":"The folder /home/ana/Projects )"
                             R"(could not be opened: permission denied."}],"warnings":[]})";
    // The scan begins in the load's callback, so the failure comes after the saved state has been
    // settled and not in the middle of loading it.
    failed.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved([&model] { model.scan().scan(); });
    };
    failed.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().job().is(ScanJob::Kind::failed);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("failed"), failed);

    WindowScene stopped = WindowScenes::withoutReport();
    // Makes the engine's start fail with the message VerifiedTransport uses for a damaged engine,
    // so the wording on the page follows the program's own text.
    stopped.startFailure = VerifiedTransport::damagedMessage();
    // The usual engineReady() check is left out, as this scene is about an engine that did not
    // start. It waits for the Stopped state, and for the load to finish as well.
    stopped.settled = [](AppModel &model) {
        return model.engine().state().kind == EngineStore::State::Kind::Stopped && model.scan().hasLoaded();
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("engine-stopped"), stopped);
}

void addScans(RenderList &list)
{
    // The same scene twice: first without a progress event, then with counters far into the walk.
    WindowScenes::add(list, kOverviewView, QStringLiteral("scanning-early"), scanning(std::nullopt));
    WindowScenes::add(list, kOverviewView, QStringLiteral("scanning-late"),
                      scanning(walking(412'583, 1'538'204, 187'400'000'000)));

    // Unlike scanning(), this begins with report(), so the older report and its breakdown are
    // there while the new scan runs.
    WindowScene rescan = report();
    rescan.prepare = [](AppModel &model, MainWindow &) {
        // The scan starts only after the saved report has been loaded, and the counters are set
        // after the scan has been started.
        model.scan().loadSaved([&model] {
            model.scan().scan();
            model.scan().progress().setLatest(walking(48'112, 302'877, 41'200'000'000));
        });
    };
    // Asks for the old breakdown and a running job together. Either one alone would also be true
    // of another scene, the plain report or the first scan.
    rescan.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().breakdown() &&
            model.scan().job().is(ScanJob::Kind::scanning);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("rescanning"), rescan);

    // The user stopped a rescan: the older report with its notice.
    WindowScene stoppedRescan = report();
    // With a scan answer in place the job comes to an end, and the settled check waits for stopped
    // where the rescan above waits for scanning.
    stoppedRescan.answers["scan"] = kStoppedScan;
    stoppedRescan.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved([&model] { model.scan().scan(); });
    };
    stoppedRescan.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().breakdown() &&
            model.scan().job().is(ScanJob::Kind::stopped);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("stopped"), stoppedRescan);

    // The user stopped the first scan.
    WindowScene stoppedFirst = WindowScenes::withoutReport();
    stoppedFirst.answers["scan"] = kStoppedScan;
    stoppedFirst.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved([&model] { model.scan().scan(); });
    };
    // There is no breakdown to wait for, because this scene has no older report. The stopped job
    // is enough: it was started from the load's callback, so the load is over by then.
    stoppedFirst.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().job().is(ScanJob::Kind::stopped);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("noscan-stopped"), stoppedFirst);
}

void addReports(RenderList &list)
{
    WindowScenes::add(list, kOverviewView, QStringLiteral("report"), report());

    WindowScene pointed = report();
    // Sets the hovered slice through the view's own state, so no mouse position has to be worked
    // out for the window size.
    pointed.prepare = [](AppModel &model, MainWindow &window) {
        model.scan().loadSaved();
        // Points at the developer slice once the breakdown is there.
        QObject::connect(&model.overview(), &OverviewStore::changed, &window, [&window] {
            // The store can change before the report view exists. That call is then skipped, and a
            // later change tries again.
            if (auto *view = window.findChild<ReportView *>())
                view->shown().hovered().set(std::string("developer"));
        });
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("report-hover"), pointed);

    // Built on the drive's scene, with the report replaced by a folder's and a listing added. The
    // breakdown and findings answers stay in place, but the settled check no longer asks for them.
    WindowScene folder = report();
    folder.answers["report"] = folderReport();
    // The single entry takes 6 GiB of the folder's 7 GiB. The directory's path and size repeat
    // those in folderReport(), so the two answers describe the same folder.
    folder.answers["ls"] = "{" + kHead +
        R"(,"command":"ls","results":{"directory":{"path":{"display":"/home/ana/Projects","lossy":false},)"
        R"("allocated_bytes":7516192768},"entries":[{"name":{"display":"shop","lossy":false},"kind":"folder",)"
        R"("allocated_bytes":6442450944,"state":"read"}],"truncated":0}})";
    folder.prepare = [](AppModel &model, MainWindow &) {
        // Selects the folder as the scope in place of loading the drive. The path must be the one
        // in the prepared report.
        model.scan().select(ScanScope::forFolder("/home/ana/Projects"), false);
    };
    folder.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.scan().report() && model.overview().listing();
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("folder"), folder);

    // Names with a line break, an ampersand and a right-to-left override, in the path bar and the rows.
    WindowScene odd = report();
    // In this raw literal \n is a backslash and an n, which the JSON parser turns into a line
    // break. A real line break inside a JSON string would make the answer invalid.
    odd.answers["report"] = folderReport(R"(/home/ana/two\nlines)");
    odd.answers["ls"] = "{" + kHead +
        R"(,"command":"ls","results":{"directory":{"path":{"display":"/home/ana/two\nlines","lossy":false},)"
        R"("allocated_bytes":7516192768},"entries":[{"name":{"display":"draft\nfinal.txt","lossy":false},)"
        R"("kind":"file","allocated_bytes":6442450944},{"name":{"display":"Tom & Jerry\u202egpj.exe",)"
        R"("lossy":false},"kind":"file","allocated_bytes":1073741824}],"truncated":0}})";
    odd.prepare = [](AppModel &model, MainWindow &) {
        // Here the literal is an ordinary one, so \n is already a real line break. After parsing,
        // the report's path has the same characters as this one.
        model.scan().select(ScanScope::forFolder("/home/ana/two\nlines"), false);
    };
    // Copies the folder scene's check, so that scene has to be set up first.
    odd.settled = folder.settled;
    WindowScenes::add(list, kOverviewView, QStringLiteral("folder-odd-names"), odd);

    WindowScene narrow = report();
    // Takes the width from the window's own minimum, so the scene stays at the limit when that
    // minimum changes.
    narrow.size = { MainWindow::kMinimumWidth, 620 };
    WindowScenes::add(list, kOverviewView, QStringLiteral("narrow"), narrow);

    WindowScene wide = report();
    wide.size = { 1600, 900 };
    WindowScenes::add(list, kOverviewView, QStringLiteral("wide"), wide);
}

void addEditing(RenderList &list)
{
    // Keeps the settled check of report(), so the cards have their data by the time the editing
    // state is captured.
    WindowScene editing = report();
    editing.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.overviewLayout().beginEditing(false);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("editing"), editing);

    WindowScene hidden = report();
    hidden.prepare = [](AppModel &model, MainWindow &) {
        // update() receives a function from the current layout to the new one. Only usedSpace is
        // hidden here; what happens with the other cards depends on the layout the store starts
        // from.
        model.scan().loadSaved();
        model.overviewLayout().update(
            [](const OverviewLayout &layout) { return layout.hide(OverviewCard::usedSpace); });
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("all-hidden"), hidden);

    // Copies the hidden scene but replaces its prepare step as a whole, so loading and hiding are
    // written out again. Editing begins after the card has been hidden.
    WindowScene hiddenEditing = hidden;
    hiddenEditing.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.overviewLayout().update(
            [](const OverviewLayout &layout) { return layout.hide(OverviewCard::usedSpace); });
        model.overviewLayout().beginEditing(false);
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("all-hidden-editing"), hiddenEditing);
}

} // namespace

// Adds the scenes to the list in groups: messages, scans, reports, editing. Each name is given
// once within this view, and a new scene needs a name of its own.
void overviewRenders(RenderList &list)
{
    addMessages(list);
    addScans(list);
    addReports(list);
    addEditing(list);
}

} // namespace sorvik::render
