// The Search page inside the main window: the start presets with recent searches, results, a first
// search still out, no matches, a failed search, a filter menu open, results during a rescan, ticked hits
// with the selection bar, a deletion running and its outcome, and the page before any scan: none yet,
// the first one running or failed, and an engine that did not start.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/files/SearchFilters.h"
#include "Disk_Sorvik/files/SearchView.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <chrono>
#include <map>
#include <memory>

namespace sorvik::render {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::steady_clock;

const QString kView = QStringLiteral("search");

// Members without the outer braces, so that callers can put more members after them. It has to
// stay above kAccess, whose value is built from it during static initialisation, in the order of
// definition.
const std::string kSearchHead = R"("schema_version":5,"exit_code":0,"errors":[],"warnings":[])";

// Wraps ready-made members into one object; `rest` comes without a leading comma or a closing
// brace. The status is fixed at ok and the exit code at 0, so a failed or not_found reply has to
// be written out by the caller.
std::string answer(const std::string &command, const std::string &rest)
{
    return "{" + kSearchHead + R"(,"command":")" + command + R"(","status":"ok",)" + rest + "}";
}

std::string report()
{
    // The start time is worked out at the call, so the saved scan is five minutes old whatever day
    // the renders are made.
    return answer("report",
                  R"("scan_id":"b82e04d1","started_at_unix_ms":)" + std::to_string(unixMsAgo(minutes(5))) +
                      R"(,"elapsed_ms":2318,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
                      R"("metrics":{"files_seen":1482113,"allocated_bytes":7516192768})");
}

// Rows fill this by position, which is why the three flags with defaults come last: a single
// `true` after the match sets `shared`, while `false, false` leaves that off and turns
// `selectable` off as well.
struct Hit
{
    std::string folder; // below the home folder
    std::string name;
    std::string type;
    // Empty for a folder; hitJson then leaves the member out instead of writing an empty text.
    std::string kind;
    std::uint64_t bytes;
    minutes age;
    // JSON that goes in as it stands, without quotes: pairs of start and end offsets into the
    // name, the end not included. In "Hotel receipt" the word begins at 6 and ends before 13,
    // hence [[6,13]]; [] marks nothing.
    std::string match;
    bool shared = false;
    bool selectable = true;
    bool lossy = false;
};

// Texts go into the JSON unescaped, so folder and name must not contain double quotes or
// backslashes. The lossy flag is written twice, for the path and for the name.
std::string hitJson(const Hit &hit)
{
    const std::string path = ScanScope::homeDirectory() + "/" + hit.folder + "/" + hit.name;
    const std::string lossy = hit.lossy ? "true" : "false";
    std::string item = R"({"path":{"display":")" + path + R"(","lossy":)" + lossy + R"(},"name":{"display":")" +
        hit.name + R"(","lossy":)" + lossy + R"(},"type":")" + hit.type + R"(","allocated_bytes":)" +
        std::to_string(hit.bytes) + R"(,"modified_unix_ms":)" + std::to_string(unixMsAgo(hit.age)) + R"(,"match":)" +
        hit.match + R"(,"shared":)" + (hit.shared ? "true" : "false") + R"(,"selectable":)" +
        (hit.selectable ? "true" : "false");
    if (!hit.kind.empty())
        item += R"(,"kind":")" + hit.kind + R"(")";
    return item + "}";
}

// Receipts and invoices of a home folder, one of them with a name that is not valid text.
std::string hits()
{
    // The positions matter: the deletion scenes tick rows 0, 2, 4 and 5 by index, so new rows
    // belong at the end. The name with the replacement character is split into two literals
    // because the c and e after \xBD are hex digits and would be read as part of the escape.
    const std::vector<Hit> found {
        { "Documents/Taxes", "receipt-2024.pdf", "file", "documents", 245'760, hours(30), "[[0,7]]" },
        { "Projects", "receipt-app", "folder", "", 58'720'256, hours(3), "[[0,7]]" },
        { "Documents/Taxes", "Receipts 2023.zip", "file", "archives", 18'350'080, hours(24 * 200), "[[0,7]]" },
        { "Downloads", "Hotel receipt — Zürich.pdf", "file", "documents", 1'048'576, hours(24 * 5), "[[6,13]]", true },
        { "Pictures/Scans", "receipt-scan-001.jpg", "file", "images", 3'604'480, hours(24 * 40), "[[0,7]]" },
        { "Pictures/Scans", "receipt-scan-002.jpg", "file", "images", 3'407'872, hours(24 * 40), "[[0,7]]" },
        { "Documents",
          "Re\xEF\xBF\xBD"
          "ceipts.odt",
          "file", "documents", 16'384, hours(24 * 900), "[]", true, false, true },
        { ".cache/mail", "receipt.eml", "file", "other", 8'192, hours(24 * 12), "[[0,7]]", false, false },
    };
    std::string items;
    for (const auto &hit : found)
        items += (items.empty() ? "" : ",") + hitJson(hit);
    // The count of 8 is fixed text, so adding or removing a row means changing it by hand.
    return answer("search",
                  R"("results":{"items":[)" + items +
                      R"(],"total":{"count":8,"allocated_bytes":85389312},"truncated":0,)"
                      R"("inside_packages":2,"searched":{"entries":1482113,"unreadable_folders":0,)"
                      R"("elapsed_ms":41}})");
}

std::string noHits()
{
    return answer("search",
                  R"("results":{"items":[],"total":{"count":0,"allocated_bytes":0},"truncated":0,)"
                  R"("inside_packages":2,"searched":{"entries":1482113,"unreadable_folders":0,)"
                  R"("elapsed_ms":12}})");
}

const std::string kAccess = answer("access", R"("results":{"status":"granted"})");

bool ready(AppModel &model)
{
    // Both are needed: the engine can be ready while the saved report is still being loaded.
    return model.engine().state().kind == EngineStore::State::Kind::Ready && model.scan().report().has_value();
}

// A failure counts as an answer too, so the failed scene settles by the same test as the scenes
// with results. A model that has sent no search has neither and does not pass.
bool answered(AppModel &model)
{
    return ready(model) && !model.search().isSearching() &&
        (model.search().results().has_value() || model.search().failure().has_value());
}

// Gives a scene its saved scan and its canned search reply. `then` runs last, with the Search page
// already selected, and is where a scene sets its query; it is called without a check, so it must
// not be empty. A scene that sends no search, or gets no reply, has to replace `settled`, which
// waits for an answer.
WindowScene searching(std::string searchAnswer, std::function<void(AppModel &)> then)
{
    WindowScene scene;
    scene.answers = { { "access", kAccess }, { "report", report() }, { "search", std::move(searchAnswer) } };
    scene.prepare = [then = std::move(then)](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.navigation().setSelection(SidebarItem::search);
        then(model);
    };
    scene.settled = answered;
    return scene;
}

// Starts from a plain text query and lets `change` adjust it in place, so a scene can state its
// filters in one expression. The text may be empty, as for a search by size alone.
SearchQuery query(std::string text, auto change)
{
    SearchQuery made = SearchQuery::withText(std::move(text));
    change(made);
    return made;
}

void addStart(RenderList &list)
{
    WindowScene start = searching(hits(), [](AppModel &model) {
        // A recent search with no text, so the list also shows one that is described by its filter
        // alone.
        model.search().addRecent(query("", [](SearchQuery &q) { q.size = SearchQuery::Size::over10GB; }));
        model.search().addRecent(query("invoice", [](SearchQuery &q) {
            q.kind = SearchQuery::Kind::files(FileKind::documents);
            q.location = SearchQuery::Location::named(SearchQuery::Location::Case::downloads);
        }));
        model.search().addRecent(SearchQuery::withText("node_modules"));
    });
    // No query is set here, so waiting for an answer would never end; the loaded report is enough.
    start.settled = ready;
    WindowScenes::add(list, kView, QStringLiteral("start"), start);

    // The copy keeps the answers and the `ready` check of the first scene. Its prepare step is
    // replaced whole, because that is where the recent searches are added.
    WindowScene presetsOnly = start;
    presetsOnly.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.navigation().setSelection(SidebarItem::search);
    };
    WindowScenes::add(list, kView, QStringLiteral("start-no-recents"), presetsOnly);
}

void addAnswers(RenderList &list)
{
    WindowScenes::add(list, kView, QStringLiteral("results"), searching(hits(), [](AppModel &model) {
                          model.search().setQuery(SearchQuery::withText("receipt"));
                      }));

    WindowScenes::add(list, kView, QStringLiteral("results-sorted"), searching(hits(), [](AppModel &model) {
                          // The canned reply is the same as for "results", in the same order; the
                          // query's sort is what differs.
                          model.search().setQuery(
                              query("receipt", [](SearchQuery &q) { q.sort = SearchQuery::Sort::size; }));
                      }));

    WindowScenes::add(list, kView, QStringLiteral("no-matches"), searching(noHits(), [](AppModel &model) {
                          model.search().setQuery(query("quarterly report", [](SearchQuery &q) {
                              q.size = SearchQuery::Size::over100MB;
                              q.location = SearchQuery::Location::at("/srv/media");
                          }));
                      }));

    // Written out in full because answer() can only report success. The folder in the message is
    // the one the query below searches in.
    const std::string notScanned =
        R"({"schema_version":5,"exit_code":1,"command":"search","status":"not_found","warnings":[],)"
        R"("errors":[{"code":"path_not_scanned","message":"/srv/media is not a folder of the saved scan."}]})";
    WindowScenes::add(list, kView, QStringLiteral("failed"), searching(notScanned, [](AppModel &model) {
                          model.search().setQuery(query(
                              "holiday", [](SearchQuery &q) { q.location = SearchQuery::Location::at("/srv/media"); }));
                      }));

    // The search is sent and not answered yet.
    WindowScene waiting =
        searching({}, [](AppModel &model) { model.search().setQuery(SearchQuery::withText("receipt")); });
    // With the entry gone the search has no reply to give, and the empty text passed above is not
    // used.
    waiting.answers.erase("search");
    // The opposite of `answered`: the picture is wanted while the search is still out, but not
    // before the report is in.
    waiting.settled = [](AppModel &model) {
        return ready(model) && model.search().isSearching();
    };
    WindowScenes::add(list, kView, QStringLiteral("searching"), waiting);

    // Results stay usable while a new scan runs; the scan starts once the saved report is in.
    WindowScene rescan = searching(hits(), [](AppModel &) {});
    // Replaces the steps searching() set up, since here the query and the scan must wait for the
    // callback of loadSaved.
    rescan.prepare = [](AppModel &model, MainWindow &) {
        model.navigation().setSelection(SidebarItem::search);
        model.scan().loadSaved([&model] {
            model.search().setQuery(SearchQuery::withText("receipt"));
            model.scan().scan();
            // The scene has no reply for a scan, so the figures for the progress display are put
            // into the store directly.
            ProgressEvent event;
            event.phase = ProgressEvent::Phase::Walking;
            event.directoriesRead = 48'112;
            event.filesSeen = 302'877;
            event.allocatedBytes = 41'200'000'000;
            model.scan().progress().setLatest(event);
        });
    };
    // Both must hold at once: the results have arrived and the scan job is still running.
    rescan.settled = [](AppModel &model) {
        return answered(model) && model.scan().job().is(ScanJob::Kind::scanning);
    };
    WindowScenes::add(list, kView, QStringLiteral("rescanning"), rescan);

    WindowScene filters = searching(hits(), [](AppModel &model) {
        model.search().setQuery(
            query("receipt", [](SearchQuery &q) { q.kind = SearchQuery::Kind::files(FileKind::documents); }));
    });
    // Names the button whose menu is to be open in the picture, or null if the window has no
    // SearchView.
    filters.openMenu = [](MainWindow &window) -> QToolButton * {
        auto *view = window.findChild<SearchView *>();
        return view ? view->filters()->kindMenu() : nullptr;
    };
    WindowScenes::add(list, kView, QStringLiteral("filters-open"), filters);
}

// Ticks three hits and deletes them, once; true when the deletion of search hits is under way.
bool deletionStarted(AppModel &model)
{
    // The cleanup store's kind serves as the marker that the deletion was started, so repeated
    // calls do not tick or delete again. The call that starts it returns false, which leaves the
    // outcome to be looked at in a later call.
    if (model.cleanup().kind() == CleanupStore::Kind::search)
        return true;
    // The results are read without a check, so callers must have seen `answered` return true
    // first. The indexes need at least five rows.
    const auto &items = model.search().results()->items;
    for (std::size_t i : { 0u, 2u, 4u })
        model.search().toggle(items[i].path.display);
    model.search().deleteChecked();
    return false;
}

// Three scenes made from one another: the ticked one is copied for the running deletion, and that
// one for its outcome. All share the query and the canned hits; each has its own `settled`, which
// also does the clicking, because rows can be ticked only after the results are in.
void addDeletion(RenderList &list)
{
    const auto tick = [](AppModel &model) {
        model.search().setQuery(SearchQuery::withText("receipt"));
    };
    WindowScene ticked = searching(hits(), tick);
    ticked.settled = [](AppModel &model) {
        if (!answered(model))
            return false;
        // Ticks the rows in the first call after the answer. Without this test a second call would
        // toggle the same rows off again.
        if (model.search().checked().empty()) {
            const auto &items = model.search().results()->items;
            for (std::size_t i : { 0u, 2u, 4u, 5u })
                model.search().toggle(items[i].path.display);
            model.search().setSelection(items[2].path.display);
        }
        return true;
    };
    WindowScenes::add(list, kView, QStringLiteral("ticks"), ticked);

    // This scene adds no reply for "apply"; the one for the finished deletion does.
    WindowScene deleting = ticked;
    // The progress line redraws at most every 100 ms: the picture waits a quarter of a second after
    // the count arrives, for each window on its own.
    auto countedAt = std::make_shared<std::map<const AppModel *, steady_clock::time_point>>();
    // The map is held by a shared pointer because the function may be copied, and every copy has
    // to see the same times.
    deleting.settled = [countedAt](AppModel &model) {
        if (!answered(model))
            return false;
        if (!deletionStarted(model))
            return false;
        if (!model.cleanup().isRunning())
            return false;
        // The first call that gets here finds no deleting phase, stores the count and notes the
        // time. With the count stored at 0 ms, a call at 200 ms still returns false and one at 300
        // ms returns true.
        const auto &latest = model.cleanup().progress().latest();
        if (latest && latest->phase == ProgressEvent::Phase::Deleting)
            return steady_clock::now() - (*countedAt)[&model] >= milliseconds(250);
        ProgressEvent event;
        event.phase = ProgressEvent::Phase::Deleting;
        // One of three, to agree with the three hits that deletionStarted ticks.
        event.itemsDone = 1;
        event.itemsTotal = 3;
        model.cleanup().progress().setLatest(event);
        (*countedAt)[&model] = steady_clock::now();
        return false;
    };
    WindowScenes::add(list, kView, QStringLiteral("deleting"), deleting);

    WindowScene done = deleting;
    // Lists the three ticked hits in their order. The first is skipped and frees nothing, so the
    // freed bytes are those of the other two: 18350080 + 3604480 = 21954560.
    done.answers["apply"] =
        answer("apply",
               R"("results":{"freed_bytes":21954560,"used_before_bytes":348000000000,)"
               R"("used_after_bytes":347978000000,"items":[)"
               R"({"path":{"display":"/r/receipt-2024.pdf","lossy":false},)"
               R"("outcome":{"result":"skipped","reason":{"kind":"in_use","detail":"Document Viewer"}}},)"
               R"({"path":{"display":"/r/Receipts 2023.zip","lossy":false},)"
               R"("outcome":{"result":"deleted","bytes":18350080}},)"
               R"({"path":{"display":"/r/receipt-scan-001.jpg","lossy":false},)"
               R"("outcome":{"result":"deleted","bytes":3604480}}]})");
    done.settled = [](AppModel &model) {
        if (!answered(model))
            return false;
        if (!deletionStarted(model))
            return false;
        // A failed cleanup ends the wait as well, so the picture shows the failure instead of
        // never being taken.
        return model.cleanup().state().is == CleanupState::Case::finished ||
            model.cleanup().state().is == CleanupState::Case::failed;
    };
    WindowScenes::add(list, kView, QStringLiteral("deleted"), done);
}

// The scan scenes build on the one without a scan: the running scan replaces its steps, and the
// failed scan adds a reply to that. The stopped engine goes back to the first scene and gives it a
// start failure.
void addWithoutScan(RenderList &list)
{
    WindowScene none;
    none.answers = { { "access", kAccess },
                     { "report", "{" + kSearchHead + R"(,"command":"report","status":"not_found"})" } };
    none.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.navigation().setSelection(SidebarItem::search);
    };
    // Asks whether loading has finished, not whether there is a report: the reply is not_found, so
    // `ready` would stay false.
    none.settled = [](AppModel &model) {
        return model.engine().state().kind == EngineStore::State::Kind::Ready && model.scan().hasLoaded();
    };
    WindowScenes::add(list, kView, QStringLiteral("no-scan"), none);

    WindowScene first = none;
    first.prepare = [](AppModel &model, MainWindow &) {
        // The scan is started from the callback, after the lookup of a saved scan has ended.
        model.scan().loadSaved([&model] { model.scan().scan(); });
        model.navigation().setSelection(SidebarItem::search);
    };
    // The answers hold none for "scan", so the job can be caught while it runs.
    first.settled = [](AppModel &model) {
        return model.scan().job().is(ScanJob::Kind::scanning);
    };
    WindowScenes::add(list, kView, QStringLiteral("scanning"), first);

    WindowScene failed = first;
    // The steps stay those of the running scan; this reply is what turns the job into a failed
    // one.
    failed.answers["scan"] = R"({"schema_version":5,"command":"scan","status":"failed","exit_code":1,)"
                             R"("errors":[{"code":"scan_failed","message":"The folder /home/ana/Projects )"
                             R"(could not be opened: permission denied."}],"warnings":[]})";
    failed.settled = [](AppModel &model) {
        return model.scan().job().is(ScanJob::Kind::failed);
    };
    WindowScenes::add(list, kView, QStringLiteral("scan-failed"), failed);

    WindowScene stopped = none;
    stopped.startFailure = VerifiedTransport::damagedMessage();
    // The engine is expected to stop here, so a test for Ready would wait for good.
    stopped.settled = [](AppModel &model) {
        return model.engine().state().kind == EngineStore::State::Kind::Stopped && model.scan().hasLoaded();
    };
    WindowScenes::add(list, kView, QStringLiteral("engine-stopped"), stopped);
}

} // namespace

// The canned replies are put together while the scenes are being added, so the ages in them count
// from this call and not from the moment a picture is taken.
void searchRenders(RenderList &list)
{
    addStart(list);
    addAnswers(list);
    addDeletion(list);
    addWithoutScan(list);
}

} // namespace sorvik::render
