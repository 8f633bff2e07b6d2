// The Overview's cards in the window's grid: the Change card with a growing week as a line, as bars
// and at full width, without history; the Largest card with files, folders and nothing to list; the
// folder browser at the drive's root and two folders down. The Disk Activity card alone, with the
// monitor's files and without them.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/overview/browser/FolderBrowser.h"
#include "Disk_Sorvik/overview/cards/ActivityCard.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "shared/core/Clock.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/Stage.h"
#include "tools/render-pages/overview/OverviewView.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <QListView>

#include <chrono>

namespace sorvik::render {
namespace {

using namespace std::chrono_literals;

// Builds the report afresh on each call because its start time is counted back from now, while the
// breakdown, findings and listing are constants. cards() stores the text in the scene, so the hour
// is measured from the moment the scene is built.
std::string driveReport()
{
    // The numbers have to agree with each other: used 229,312,061,440 plus free 281,458,741,248
    // gives the total of 510,770,802,688, and hidden 14,563,696,640 is what remains of used after
    // the 214,748,364,800 allocated bytes.
    return "{" + kHead + R"(,"command":"report","scan_id":"3f1c9a52","started_at_unix_ms":)" +
        std::to_string(unixMsAgo(3600s)) +
        R"(,"elapsed_ms":48210,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
        R"("metrics":{"files_seen":1843297,"allocated_bytes":214748364800},)"
        R"("coverage_details":{"capacity":{"volume_name":"debian-root","total_bytes":510770802688,)"
        R"("used_bytes":229312061440,"free_bytes":281458741248,"hidden_bytes":14563696640}},)"
        R"("read_errors":{"actionable_total":0}})";
}

// The five buckets add up to exactly 214,748,364,800, the same figure as allocated_bytes in
// driveReport(). When one bucket changes, another has to take up the difference or the two answers
// disagree.
const std::string kBreakdown = "{" + kHead +
    R"(,"command":"breakdown","results":{"total_allocated_bytes":214748364800,"buckets":[)"
    R"({"bucket":"applications","label":"Apps","allocated_bytes":9663676416,"files":61234},)"
    R"({"bucket":"developer","label":"Developer","allocated_bytes":42949672960,"files":912044},)"
    R"({"bucket":"media","label":"Photos, music and videos","allocated_bytes":85899345920,"files":40211},)"
    R"({"bucket":"system","label":"System","allocated_bytes":32212254720,"files":590112},)"
    R"({"bucket":"other","label":"Other","allocated_bytes":44023414784,"files":10757}]}})";
// The findings list is empty and the figures sit in totals alone: four safe items with
// 4,328,521,728 bytes, zero in the other three groups.
const std::string kFindings = "{" + kHead +
    R"(,"command":"findings","results":{"findings":[],"totals":{"safe":{"allocated_bytes":4328521728,"count":4},)"
    R"("excluded":{"allocated_bytes":0,"count":0},"review":{"allocated_bytes":0,"count":0},)"
    R"("keep":{"allocated_bytes":0,"count":0}},"truncated":0}})";

// A week in which the disk grew by 6.4 GB, dipping below its start on the second day.
std::string weekHistory()
{
    std::string points;
    // The level a week ago, to which each step is added. It must stay 6,412,061,440 below the
    // used_bytes in the answer, since that difference is written out as change_bytes and, divided
    // by this level, as the ratio 0.0288.
    const std::uint64_t then = 222'900'000'000;
    // Offsets from the starting level, not from the day before. The third entry is the lowest
    // point, 221.5 GB, and the last one gives 227.8 GB, still short of the 229.3 GB in use now.
    const long long steps[] = {
        0, -900'000'000, -1'400'000'000, 600'000'000, 2'100'000'000, 1'800'000'000, 4'900'000'000
    };
    // Runs from the oldest point to the newest. Day 0 lies 24 * 7 - 2 = 166 hours back, two hours
    // inside the week, and day 6 lies 22 hours back. The bound 7 must match the length of steps.
    for (int day = 0; day < 7; ++day) {
        // The comma goes before every point but the first, so the array has no trailing comma,
        // which JSON does not allow.
        if (day > 0)
            points += ",";
        // A negative step is converted to unsigned here, and the sum wraps round to the right
        // value: 222,900,000,000 with -900,000,000 gives 222,000,000,000. This holds as long as no
        // step takes the level below zero.
        points += R"({"at_unix_ms":)" + std::to_string(unixMsAgo(std::chrono::hours(24 * (7 - day) - 2))) +
            R"(,"used_bytes":)" + std::to_string(then + steps[day]) + "}";
    }
    // The category changes, two of them negative, come to 6,410,000,000 bytes, close to the total
    // change but not equal to it. The total is a literal and is not computed from the categories
    // or the points.
    return "{" + kHead +
        R"(,"command":"history","results":{"volume":{"name":"debian-root","uuid":"0b5c",)"
        R"("total_bytes":510770802688,"used_bytes":229312061440,"free_bytes":281458741248},)"
        R"("changes":[{"period":"week","since_unix_ms":)" +
        std::to_string(unixMsAgo(7 * 86400s)) + R"(,"exact":true,"used_bytes_then":)" + std::to_string(then) +
        R"(,"change_bytes":6412061440,"change_ratio":0.0288,"categories":[)"
        R"({"bucket":"developer","label":"Developer","change_bytes":4100000000},)"
        R"({"bucket":"media","label":"Photos, music and videos","change_bytes":2900000000},)"
        R"({"bucket":"app_data","label":"App data","change_bytes":820000000},)"
        R"({"bucket":"applications","label":"Apps","change_bytes":310000000},)"
        R"({"bucket":"downloads","label":"Downloads","change_bytes":-1300000000},)"
        R"({"bucket":"trash","label":"Trash","change_bytes":-420000000}]}],"points":[)" +
        points + "]}}";
}

// Gives the answer for the largest items in one of three forms. An empty list wins over the choice
// between folders and files, but folders is still echoed in the filters, so the answer names the
// filter it was made for.
std::string large(bool folders, bool empty)
{
    // Each branch is one string joined from adjacent literals, with a comma after every object
    // except the last. An item added at the end needs a comma on the one before it. Both lists run
    // from the largest item down.
    const std::string items = empty ? std::string()
        : folders
        ? R"({"path":{"display":"/home/ana/Videos","lossy":false},"kind":"folder","allocated_bytes":64424509440,"selectable":true},)"
          R"({"path":{"display":"/home/ana/Projects/shop/node_modules","lossy":false},"kind":"folder","allocated_bytes":9663676416,"selectable":true},)"
          R"({"path":{"display":"/home/ana/.cache","lossy":false},"kind":"folder","allocated_bytes":6442450944,"selectable":true},)"
          R"({"path":{"display":"/var/lib/flatpak","lossy":false},"kind":"folder","allocated_bytes":5368709120,"selectable":true},)"
          R"({"path":{"display":"/home/ana/.local/share/Steam","lossy":false},"kind":"folder","allocated_bytes":4294967296,"selectable":true})"
        : R"({"path":{"display":"/home/ana/Videos/2023/wedding-full-ceremony-and-reception-4k.mkv","lossy":false},"kind":"file","allocated_bytes":18253611008,"selectable":true},)"
          R"({"path":{"display":"/home/ana/Downloads/debian-12.5.0-amd64-DVD-1.iso","lossy":false},"kind":"file","allocated_bytes":3992977408,"selectable":true},)"
          R"({"path":{"display":"/home/ana/VMs/windows-11.qcow2","lossy":false},"kind":"file","allocated_bytes":3221225472,"selectable":true},)"
          R"({"path":{"display":"/home/ana/.cache/pip/wheels.bin","lossy":false},"kind":"file","allocated_bytes":157286400,"selectable":true},)"
          R"({"path":{"display":"/home/ana/Music/live-set.flac","lossy":false},"kind":"file","allocated_bytes":104857600,"selectable":true})";
    return "{" + kHead + R"(,"command":"large","results":{"items":[)" + items +
        R"(],"total":{"count":5,"allocated_bytes":1},"truncated":0,"filters":{"folders":)" +
        (folders ? "true" : "false") +
        R"(,"min_size_bytes":0,"not_opened_days":null,"not_modified_days":null},"places":[],)"
        R"("folder_opened_dates":"unavailable"}})";
}

const std::string kListing = "{" + kHead +
    R"(,"command":"ls","results":{"directory":{"path":{"display":"/home/ana","lossy":false},"allocated_bytes":120259084288},)"
    R"("entries":[{"name":{"display":"Videos","lossy":false},"kind":"folder","allocated_bytes":64424509440,"state":"read"},)"
    R"({"name":{"display":"Projects","lossy":false},"kind":"folder","allocated_bytes":32212254720,"state":"partial"},)"
    R"({"name":{"display":".cache","lossy":false},"kind":"folder","allocated_bytes":9663676416,"state":"read"},)"
    R"({"name":{"display":"debian-12.5.0-amd64-DVD-1.iso","lossy":false},"kind":"file","allocated_bytes":3992977408},)"
    R"({"name":{"display":".local","lossy":false},"kind":"folder","allocated_bytes":2147483648,"state":"excluded"},)"
    R"({"name":{"display":"Music","lossy":false},"kind":"folder","allocated_bytes":1610612736,"state":"deferred"},)"
    R"({"name":{"display":"Documents","lossy":false},"kind":"folder","allocated_bytes":1073741824,"state":"read"},)"
    R"({"name":{"display":"Pictures","lossy":false},"kind":"folder","allocated_bytes":805306368,"state":"read"},)"
    R"({"name":{"display":"Caf\ufffd notes","lossy":true},"kind":"folder","allocated_bytes":1048576,"state":"read"},)"
    R"({"name":{"display":"lost+found","lossy":false},"kind":"folder","allocated_bytes":4096,"state":"unreadable"},)"
    R"({"name":{"display":"current-project","lossy":false},"kind":"symlink","allocated_bytes":0,"state":null}],)"
    R"("truncated":3}})";

// The base scene for the cards and the folder browser. The flags choose which answers it carries;
// callers then change the returned copy, so one scene's edits do not reach another.
WindowScene cards(bool withHistory = true, bool folders = false, bool emptyLarge = false)
{
    WindowScene scene = WindowScenes::withoutReport();
    scene.size = { 1180, 1180 };
    scene.answers["report"] = driveReport();
    scene.answers["breakdown"] = kBreakdown;
    scene.answers["findings"] = kFindings;
    scene.answers["large"] = large(folders, emptyLarge);
    // Without this entry the scene carries no history from here, and the settled check below has
    // to know about it through the same flag.
    if (withHistory)
        scene.answers["history"] = weekHistory();
    // This replaces any earlier prepare step. The saved report and the change history are
    // requested separately, so settled checks both results.
    scene.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.change().refresh();
    };
    // Holds the picture back until the data behind the cards is in the model. History is waited
    // for only when the scene has an answer for it; withHistory is captured by value because the
    // check runs after cards() has returned.
    scene.settled = [withHistory](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().breakdown() && model.largeFiles().preview() &&
            (!withHistory || model.change().history());
    };
    return scene;
}

// Changes the scene in place by swapping its prepare step for one that adjusts the layout first.
// Since the step from cards() is lost, loading and refreshing are repeated here; size, answers and
// the settled check stay as they were.
void layout(WindowScene &scene, std::function<OverviewLayout(const OverviewLayout &)> change, bool folders = false)
{
    // The function is moved into the closure, which keeps it alive after layout() returns.
    scene.prepare = [change = std::move(change), folders](AppModel &model, MainWindow &) {
        // The layout and the filter are set before loading starts, so the report arrives in a page
        // that already has its final arrangement.
        model.overviewLayout().update(change);
        if (folders) {
            // Works on a copy of the current filters, so that only folders changes and the other
            // filters keep their values.
            LargeFilters filters = model.largeFiles().filters();
            filters.folders = true;
            model.largeFiles().setFilters(filters);
        }
        model.scan().loadSaved();
        model.change().refresh();
    };
}

void addCards(RenderList &list)
{
    WindowScenes::add(list, kOverviewView, QStringLiteral("cards"), cards());

    // Folders have to be asked for twice: here for the prepared answer, and in layout() for the
    // model's filter. With only one of them the list and the filter would contradict each other.
    WindowScene bars = cards(true, true);
    layout(
        bars, [](const OverviewLayout &l) { return l.setChart(ChangeChart::bars).setPeriod(ChangePeriod::week); },
        true);
    WindowScenes::add(list, kOverviewView, QStringLiteral("cards-bars-folders"), bars);

    WindowScene full = cards();
    layout(full, [](const OverviewLayout &l) { return l.setWidth(CardWidth::full, OverviewCard::change); });
    WindowScenes::add(list, kOverviewView, QStringLiteral("cards-change-full"), full);

    WindowScene number = cards();
    layout(number, [](const OverviewLayout &l) { return l.setChart(ChangeChart::number); });
    WindowScenes::add(list, kOverviewView, QStringLiteral("cards-change-number"), number);

    // Combines two empty states in one picture: no history for the Change card and no items for
    // the Largest card.
    WindowScene empty = cards(false, false, true);
    WindowScenes::add(list, kOverviewView, QStringLiteral("cards-no-history"), empty);
}

void addBrowser(RenderList &list)
{
    // Starts from cards() for its report and breakdown, then replaces both the prepare step and
    // the settled check, so this scene neither refreshes nor waits for the history.
    WindowScene root = cards();
    root.size = { 980, 720 };
    root.answers["ls"] = kListing;
    // Browsing starts in the callback of loadSaved(), once loading has reported back, and not
    // right after the call.
    root.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved([&model] { model.overview().browse(); });
    };
    // A trail of one entry is the drive's root. Checking the listing alone would not tell at which
    // depth the browser stands.
    root.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().listing() && model.overview().trail().size() == 1;
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("browser"), root);

    // Copied after size and the ls answer were set, so both carry over. That single answer serves
    // each folder opened on the way down, which is why it describes /home/ana.
    WindowScene deep = root;
    // Each step waits in the callback of the one before: load, browse the root, open /home, open
    // /home/ana, then select. Run side by side, the steps could reach the trail out of order.
    deep.prepare = [](AppModel &model, MainWindow &window) {
        model.scan().loadSaved([&model, &window] {
            model.overview().browse([&model, &window] {
                model.overview().open("/home", [&model, &window] {
                    model.overview().open("/home/ana", [&window] {
                        // The browser widget may not be found, in which case nothing is selected.
                        // The name must be one of the entries in kListing.
                        if (auto *browser = window.findChild<FolderBrowser *>())
                            browser->select(QStringLiteral("Projects"));
                    });
                });
            });
        });
    };
    // Three trail entries stand for the root, /home and /home/ana. Opening one folder more or less
    // in the prepare step means changing this number too.
    deep.settled = [](AppModel &model) {
        return WindowScenes::engineReady(model) && model.overview().listing() && model.overview().trail().size() == 3;
    };
    WindowScenes::add(list, kOverviewView, QStringLiteral("browser-deep"), deep);
}

// A fixed clock for the activity card: the files below were written "now".
struct NowClock final : Clock
{
    SystemTime now() const override { return at; }
    // Read once, when the clock is constructed; now() then returns the same moment on every call,
    // however long the rendering takes.
    SystemTime at = std::chrono::system_clock::now();
};

// Makes up an hour of per-minute traffic and a week of daily totals from formulas and fixed
// numbers, so that the shape of the graphs is the same on every run and only the dates move.
ActivityCard::Files activityFiles()
{
    static const NowClock clock;
    ActivityCard::Files files;
    DiskActivity activity;
    // Twenty seconds before the fixed time, so the data counts as slightly old but not from the
    // future.
    activity.updatedAt = clock.now() - 20s;
    activity.lastMinute = activity.updatedAt;
    for (int minute = 0; minute < 60; ++minute) {
        // Swings between 0 and 1. Reads rise with it and writes fall, so the two curves move
        // against each other.
        const double wave = 0.5 + 0.5 * std::sin(minute / 5.0);
        // Every seventh minute from 0 gets a spike of 90 MB. Minute 0 has wave 0.5, which makes 2
        // + 19 + 90 = 111 MB.
        activity.read.push_back(std::uint64_t(2'000'000 + wave * 38'000'000 + (minute % 7 == 0 ? 90'000'000 : 0)));
        // Writes stay between 1 and 22 MB apart from a single peak at minute 41, where the total
        // is about 162 MB.
        activity.written.push_back(
            std::uint64_t(1'000'000 + (1 - wave) * 21'000'000 + (minute == 41 ? 160'000'000 : 0)));
    }
    files.activity = activity;
    const ActivityCalendar calendar;
    const std::uint64_t written[] = { 6'200'000'000, 4'100'000'000,  9'800'000'000, 3'000'000'000,
                                      5'500'000'000, 12'400'000'000, 2'300'000'000 };
    // Oldest day first: day 0 is 144 hours back and day 6 is today, so today's figure is the last
    // in the array, 2.3 GB. The loop bound must match the array's length.
    for (int day = 0; day < 7; ++day)
        files.days.push_back({ calendar.dayKey(clock.now() - std::chrono::hours(24 * (6 - day))), 0, written[day] });
    return files;
}

void addActivity(RenderList &list)
{
    // One pass with data and one without. The flag is captured by value in the builder, which
    // outlives the loop variable.
    for (const bool withFiles : { true, false }) {
        list.add(
            kOverviewView, withFiles ? QStringLiteral("card-activity") : QStringLiteral("card-activity-off"),
            [withFiles](RenderContext &) {
                // Static because the card lives on in the stage after this function has returned,
                // and its clock must not go away before it.
                static const NowClock clock;
                // The files as the app's reader would publish them.
                auto *card = new ActivityCard(
                    nullptr, [] { return false; }, clock);
                card->setFiles(withFiles ? activityFiles() : ActivityCard::Files {});
                card->setFixedWidth(440);
                // The card is created without a parent and handed to the stage. The check below
                // finds it among the stage's children, so from here on Qt's parent and child rules
                // decide its lifetime.
                return stage(card);
            },
            [](QWidget *stage) { return stage->findChild<ActivityCard *>() != nullptr; });
    }
}

} // namespace

void overviewCardsRenders(RenderList &list)
{
    addCards(list);
    addBrowser(list);
    addActivity(list);
}

} // namespace sorvik::render
