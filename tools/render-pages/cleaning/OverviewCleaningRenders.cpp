/*
 * Adds the Overview's cleaning views to a render list: the Safe to Clean card, the Trash popover
 * and both review sheets. The window scenes feed hand-written engine answers in JSON to an app
 * model, keyed by command, and wait on a settled test before the view counts as ready. The popover
 * and the sheets are built as widgets on their own, from the same JSON decoded directly or from
 * findings made in code. Several figures and paths recur across these fixtures, so a change to one
 * often needs a matching change elsewhere.
 */
#include "tools/render-pages/cleaning/OverviewCleaningRenders.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/review/CleanReviewSheet.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "Disk_Sorvik/trash/TrashReview.h"
#include "Disk_Sorvik/trash/TrashReviewSheet.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/channel/Results.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/overview/OverviewView.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <QToolButton>

#include <chrono>
#include <memory>

namespace sorvik::render {
namespace {

std::string homeReport()
{
    // kHead goes straight after the opening brace and is followed by a comma, so it has to be a
    // bare list of JSON members. The start time is ten minutes before now, which keeps the age of
    // the scan the same on every run.
    return "{" + kHead + R"(,"command":"report","scan_id":"5d0e11aa","started_at_unix_ms":)" +
        std::to_string(unixMsAgo(std::chrono::minutes(10))) +
        R"(,"elapsed_ms":3120,"scope":{"kind":"path","root":{"display":"/home/ana","lossy":false}},)"
        R"("metrics":{"files_seen":412093,"allocated_bytes":96636764160},"read_errors":{"actionable_total":0}})";
}

std::string safeFinding(const std::string &path, const std::string &title, const std::string &category,
                        const std::string &tool, std::uint64_t bytes)
{
    // The texts go into the JSON unescaped, so a quote or backslash in a path or title would break
    // it. An empty tool leaves the whole key out instead of writing an empty string.
    return R"({"path":{"display":")" + path + R"(","lossy":false},"rule":"r","title":")" + title + R"(","category":")" +
        category + R"(","safety":"safe","explanation":"","cleanup":{"kind":"delete"},)" +
        (tool.empty() ? "" : R"("tool":")" + tool + "\",") + R"("allocated_bytes":)" + std::to_string(bytes) +
        R"(,"kind":"folder"})";
}

std::string totals(std::uint64_t safe, std::uint64_t excluded, const std::string &findings = {})
{
    // Safe bytes grow with the count at 1082130432 each, so 4 items give 4328521728 and 0 gives 0.
    // The excluded bytes are fixed and do not follow their count. Without findings the list is an
    // empty array, and the totals stand alone.
    return "{" + kHead + R"(,"command":"findings","results":{"findings":[)" + findings +
        R"(],"totals":{"safe":{"allocated_bytes":)" + std::to_string(safe * 1082130432) + R"(,"count":)" +
        std::to_string(safe) + R"(},"excluded":{"allocated_bytes":1073741824,"count":)" + std::to_string(excluded) +
        R"(},"review":{"allocated_bytes":0,"count":0},"keep":{"allocated_bytes":0,"count":0}},"truncated":0}})";
}

std::string trashItem(const std::string &path, const char *kind, std::uint64_t bytes, int daysAgo)
{
    // Days become minutes before now: 3 days is 4320 minutes, and 0 means trashed just now.
    return R"({"path":{"display":")" + path + R"(","lossy":false},"kind":")" + kind + R"(","allocated_bytes":)" +
        std::to_string(bytes) + R"(,"trashed_unix_ms":)" +
        std::to_string(unixMsAgo(std::chrono::minutes(daysAgo * 24 * 60))) + "}";
}

std::string trashListing()
{
    // Counts and sizes are written by hand and must agree with the items. This Computer holds
    // 1288477900 + 12288 + 624615220 = 1913105408 bytes in 3 items; with Backup's single item of
    // 524288000 that makes 2437393408 bytes in 4.
    const std::string home = "/home/ana/.local/share/Trash";
    return "{" + kHead +
        R"(,"command":"empty-trash","results":{"count":4,"allocated_bytes":2437393408,"trashes":[)"
        R"({"name":"This Computer","path":{"display":")" +
        home +
        R"(","lossy":false},"count":3,)"
        R"("allocated_bytes":1913105408,"items":[)" +
        trashItem(home + "/files/screenshots", "folder", 1288477900, 3) + "," +
        trashItem(home + "/files/old-notes.txt", "file", 12288, 0) + "," +
        trashItem(home + "/files/ubuntu-22.04.iso", "file", 624615220, 12) +
        R"(]},{"name":"Backup","path":{"display":"/media/ana/Backup/.Trash-1000","lossy":false},"count":1,)"
        R"("allocated_bytes":524288000,"items":[)" +
        trashItem("/media/ana/Backup/.Trash-1000/files/archive.zip", "file", 524288000, 40) + "]}]}}";
}

// The freed total is the sum of the two deleted items, 2147483648 + 1610612736 = 3758096384; the
// skipped one adds 0 and carries its reason. Both the card's outcome and the popover's outcome are
// drawn from this answer.
const char *kCleaned =
    R"({"schema_version":5,"command":"clean","status":"ok","exit_code":0,"errors":[],"warnings":[],"results":{)"
    R"("freed_bytes":3758096384,"items":[{"path":{"display":"/home/ana/.cache/pip","lossy":false},"rule":"pip-cache",)"
    R"("outcome":{"result":"deleted","bytes":2147483648}},{"path":{"display":"/home/ana/.npm/_cacache","lossy":false},)"
    R"("rule":"npm-cache","outcome":{"result":"deleted","bytes":1610612736}},{"path":{"display":)"
    R"("/home/ana/.cache/thumbnails","lossy":false},"rule":"thumbnails","outcome":{"result":"skipped","bytes":0,)"
    R"("reason":{"kind":"in_use","detail":"in use by Files"}}}]}})";

// The home report with these safe and excluded totals and a filled Trash.
WindowScene scene(std::uint64_t safe, std::uint64_t excluded)
{
    WindowScene shown = WindowScenes::withoutReport();
    // Answers are looked up by command name, so callers can replace one entry and keep the rest,
    // as addCard does with findings.
    shown.answers["report"] = homeReport();
    shown.answers["findings"] = totals(safe, excluded);
    shown.answers["empty-trash"] = trashListing();
    shown.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
    };
    // Totals and Trash arrive separately, so the view is ready when both are in, not at the first
    // of them.
    shown.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().safe() && model.trash().listing();
    };
    return shown;
}

// Once the totals and the Trash are in, does this (once).
WindowScene then(WindowScene shown, std::function<void(AppModel &)> action, std::function<bool(AppModel &)> done)
{
    // Replaces both hooks that scene() set. The two signals can come in either order, so each one
    // runs the same check and the later arrival triggers the action.
    shown.prepare = [action](AppModel &model, MainWindow &window) {
        // Shared, because each connection holds its own copy of the lambda and both must see the
        // same flag.
        auto fired = std::make_shared<bool>(false);
        auto fire = [&model, action, fired] {
            if (*fired || !model.overview().safe() || !model.trash().listing())
                return;
            *fired = true;
            // The flag is already set at this point: the action can make the stores signal again,
            // which would otherwise start it a second time.
            action(model);
        };
        // Connected before loadSaved, so that no signal from the loading is missed. With the
        // window as context, the connections end when it is destroyed.
        QObject::connect(&model.overview(), &OverviewStore::changed, &window, fire);
        QObject::connect(&model.trash(), &TrashStore::listingChanged, &window, fire);
        model.scan().loadSaved();
    };
    // Totals and listing need no test of their own here, as done describes a state that the action
    // brings about.
    shown.settled = [done](AppModel &model) {
        return WindowScenes::engineReady(model) && done(model);
    };
    return shown;
}

void addCard(RenderList &list)
{
    // The three states of the card: 4 safe items with 1 excluded, nothing safe but 37 excluded,
    // and neither.
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-safe"), scene(4, 1));
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-excluded"), scene(0, 37));
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-nothing"), scene(0, 0));

    // Three categories: the Clean Only menu, shown open.
    WindowScene categories = scene(4, 1);
    // Four findings in three categories, since pip and npm are both developer.
    categories.answers["findings"] =
        totals(4, 1,
               safeFinding("/home/ana/.cache/pip", "pip cache", "developer", "pip", 2147483648) + "," +
                   safeFinding("/home/ana/.npm/_cacache", "npm cache", "developer", "npm", 1610612736) + "," +
                   safeFinding("/home/ana/.cache/thumbnails", "Thumbnails", "app_cache", "", 402653184) + "," +
                   safeFinding("/home/ana/.local/state/wireplumber/log", "Logs", "logs", "", 8388608));
    // Waits for more than one category rather than for the totals, because the menu to be opened
    // is built around the categories.
    categories.settled = [](AppModel &model) {
        const auto &found = model.overview().safeCategories();
        return WindowScenes::engineReady(model) && model.trash().listing() && found && found->size() > 1;
    };
    // Finds the button by its object name; if that name changes in the window, this returns null.
    categories.openMenu = [](MainWindow &window) {
        return window.findChild<QToolButton *>(QStringLiteral("overview.cleanOnly"));
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-cleanonly"), categories);

    // These are the two paths that kCleaned reports as deleted, so the request and the outcome
    // tell the same story.
    const auto reviewed = [](AppModel &model) {
        model.cleanup().applyReview({ "/home/ana/.cache/pip", "/home/ana/.npm/_cacache" }, {}, {});
    };
    // Taken while the cleanup is still running. The scene after it sets an answer for clean and
    // waits for the finished state instead.
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-cleaning"),
                      then(scene(4, 1), reviewed, [](AppModel &model) { return model.cleanup().isRunning(); }));
    WindowScene finished = scene(4, 1);
    finished.answers["clean"] = kCleaned;
    WindowScenes::add(list, kOverviewView, QStringLiteral("clean-outcome"),
                      then(finished, reviewed,
                           [](AppModel &model) { return model.cleanup().state().is == CleanupState::Case::finished; }));
}

void addTrash(RenderList &list)
{
    // The popover's content on its own: a window grab does not take in the popup above the window.
    const auto popover = [](CleanupState state, std::optional<std::string> failure, bool progressed) {
        // Static so that it outlives the widget returned from here. As every popover shares it,
        // each build sets or clears the latest event, and a state without progress does not
        // inherit one from an earlier render.
        static ScanProgress progress;
        ProgressEvent event;
        event.phase = ProgressEvent::Phase::Deleting;
        event.itemsDone = 2;
        event.itemsTotal = 4;
        // The first two items of the listing, 1288477900 + 12288 bytes, which matches 2 of 4 items
        // done.
        event.bytesFreed = 1288490188;
        progress.setLatest(progressed ? std::optional(event) : std::nullopt);
        auto listing = json::decode<Results<TrashListing>>(json::Json::parse(trashListing())).results;
        auto *review = new TrashReview(progress, {});
        review->show({ listing, std::move(failure), std::move(state) });
        return review;
    };
    // Decoded once and copied into the outcome's builder, as this local is gone by the time a
    // later call would need it.
    CleanupResult freed = json::decode<Results<CleanupResult>>(json::Json::parse(kCleaned)).results;
    list.add(kOverviewView, QStringLiteral("trashpopover-contents"),
             [popover](RenderContext &) { return popover(CleanupState::idle(), std::nullopt, false); });
    list.add(kOverviewView, QStringLiteral("trashpopover-emptying"),
             [popover](RenderContext &) { return popover(CleanupState::running(), std::nullopt, true); });
    list.add(kOverviewView, QStringLiteral("trashpopover-outcome"),
             [popover, freed](RenderContext &) { return popover(CleanupState::finished(freed), std::nullopt, false); });
    // The listing is still passed along with the failure, so the view gets both.
    list.add(kOverviewView, QStringLiteral("trashpopover-failed"), [popover](RenderContext &) {
        return popover(CleanupState::idle(), "Can't read /home/ana/.local/share/Trash: permission denied.", false);
    });
    // The deletion runs on: its answer never comes.
    WindowScene emptying = scene(4, 1);
    // The key with --yes is the deletion. The plain empty-trash key keeps its listing, which
    // then() needs before it starts the action.
    emptying.answers["empty-trash --yes"] = "";
    WindowScenes::add(list, kOverviewView, QStringLiteral("trash-emptying"),
                      then(
                          emptying,
                          [](AppModel &model) {
                              model.cleanup().emptyTrash({ "/home/ana/.local/share/Trash/files/old-notes.txt" });
                              model.trash().setReviewing(true);
                          },
                          [](AppModel &model) { return model.cleanup().isRunning() && model.trash().isReviewing(); }));
}

Finding finding(std::string path, std::string category, std::string title, std::uint64_t bytes, bool excluded = false,
                std::optional<std::string> tool = std::nullopt)
{
    // Every finding made here is a safe folder; callers choose the exclusion and the tool, which
    // stay off unless given.
    Finding shown;
    shown.path = { std::move(path), false };
    shown.category = std::move(category);
    shown.title = std::move(title);
    shown.allocatedBytes = bytes;
    shown.excluded = excluded;
    shown.safety = Safety::safe;
    shown.kind = Finding::Kind::folder;
    shown.tool = std::move(tool);
    return shown;
}

SafeFindings safeFindings()
{
    // Titles repeat on purpose of variety: three paths share npm cache, one of them excluded, and
    // two share Logs. The excluded one is the single entry with that flag set.
    return { { finding("/home/ana/.cache/pip", "developer", "pip cache", 2147483648, false, "pip"),
               finding("/home/ana/.npm/_cacache", "developer", "npm cache", 1610612736, false, "npm"),
               finding("/home/ana/.npm/_logs", "developer", "npm cache", 31457280, false, "npm"),
               finding("/home/ana/.npm/_npx", "developer", "npm cache", 209715200, true, "npm"),
               finding("/home/ana/.cache/thumbnails", "app_cache", "Thumbnails", 402653184),
               finding("/home/ana/.cache/mozilla/firefox", "app_cache", "Browser caches", 738197504),
               finding("/home/ana/.local/state/wireplumber/log", "logs", "Logs", 8388608),
               finding("/home/ana/.xsession-errors.old", "logs", "Logs", 1048576) },
             {} };
}

// The review sheet on its own, loaded with the fixture findings (or failing).
QWidget *reviewSheet(CleanReviewSheet::Scope scope, bool fails)
{
    // Static, so that it outlives every sheet built on it.
    static JobCenter jobs;
    auto *sheet = new CleanReviewSheet(
        jobs, std::move(scope),
        [fails](auto done) {
            if (fails)
                done(QueryFailure { "The engine did not answer findings in time." });
            else
                done(safeFindings());
        },
        {}, "/home/ana");
    // A fixed size, so that the loaded, narrowed and failed sheets can be compared.
    sheet->resize(680, 560);
    return sheet;
}

void addSheets(RenderList &list)
{
    list.add(
        kOverviewView, QStringLiteral("cleanreview-loaded"), [](RenderContext &) { return reviewSheet({}, false); },
        [](QWidget *shown) {
            // The cast holds because the builder in this same call returns a CleanReviewSheet; a
            // builder for another widget would need its own test.
            return static_cast<CleanReviewSheet *>(shown)->phase() == CleanReviewSheet::Phase::loaded;
        });
    list.add(
        kOverviewView, QStringLiteral("cleanreview-only"),
        [](RenderContext &) {
            // The id must equal a category used in safeFindings. Here logs belongs to two of the
            // eight findings.
            return reviewSheet({ {}, std::string("logs"), std::string("Logs") }, false);
        },
        [](QWidget *shown) {
            return static_cast<CleanReviewSheet *>(shown)->phase() == CleanReviewSheet::Phase::loaded;
        });
    list.add(kOverviewView, QStringLiteral("cleanreview-failed"),
             [](RenderContext &) { return reviewSheet({}, true); });

    // Static, since the builders below run from the list and use both after this function may have
    // returned. That is also why the lambda needs no capture for them.
    static MemorySettingsStore settings;
    static JobCenter jobs;
    const auto trashSheet = [](bool someUnticked) {
        // Decoded anew for each sheet, so the trashed times are counted from about the same moment
        // as the current time passed to the sheet below.
        const auto listing = json::decode<Results<TrashListing>>(json::Json::parse(trashListing())).results;
        TrashSelection selection(listing);
        // The path must match an item in trashListing exactly; this one is the folder of
        // 1288477900 bytes.
        if (someUnticked)
            selection.toggle("/home/ana/.local/share/Trash/files/screenshots");
        // The callback accepts any paths and only returns true, so no deletion starts from this
        // sheet's fixture.
        auto *sheet = new TrashReviewSheet(listing, selection, settings, jobs, std::chrono::system_clock::now(),
                                           [](std::vector<std::string>) { return true; });
        sheet->resize(680, 560);
        return sheet;
    };
    list.add(kOverviewView, QStringLiteral("trashsheet-all"),
             [trashSheet](RenderContext &) { return trashSheet(false); });
    list.add(kOverviewView, QStringLiteral("trashsheet-some"),
             [trashSheet](RenderContext &) { return trashSheet(true); });
}

} // namespace

void overviewCleaningRenders(RenderList &list)
{
    // The order of these calls is the order in which the views enter the list.
    addCard(list);
    addTrash(list);
    addSheets(list);
}

} // namespace sorvik::render
