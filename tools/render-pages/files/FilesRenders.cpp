// The Duplicates and Large Files pages inside the main window, over a fixture engine: before a search or
// a scan, searching or loading, with results, with ticks, deleting, the outcome, empty, failed.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/records/ScanScope.h"
#include "shared/core/JsonDecode.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/WindowScenes.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

namespace sorvik::render {
namespace {

using json::Json;
using Keep = DuplicateSelection::Keep;
using Step = std::function<bool(AppModel &)>; // true once done

// The one source of the home folder for the answers and for the steps that tick or select by path.
// Both must build the same text, or a tick would name no listed file.
std::string home()
{
    return ScanScope::homeDirectory();
}

// Signed 64-bit, so that taking days away from a time in milliseconds neither wraps nor overflows.
constexpr std::int64_t kDayMs = 86'400'000;

// The fields each answer starts with, as an object the caller adds its results to. The exit code
// is 0 for every status, and errors is an empty list that failedAnswer replaces.
Json head(const char *command, const char *status = "ok")
{
    return { { "schema_version", 5 }, { "command", command },      { "status", status },
             { "exit_code", 0 },      { "errors", Json::array() }, { "warnings", Json::array() } };
}

std::string accessAnswer()
{
    Json line = head("access");
    line["results"] = { { "status", "granted" } };
    return line.dump();
}

// A saved scan of the drive from five minutes ago.
std::string reportAnswer()
{
    // Unlike the constants elsewhere, the start time is taken at each call: now less 5 * 60,000 =
    // 300,000 ms. The call is made while the scenes are being listed.
    Json line = head("report");
    line["scan_id"] = "b82e04d1-95a3-4c7f-8e2b-61d9f0a3c5e7";
    line["started_at_unix_ms"] = unixMsAgo() - 5 * 60'000;
    line["elapsed_ms"] = 2318;
    line["scope"] = { { "kind", "drive" }, { "root", { { "display", "/" }, { "lossy", false } } } };
    line["metrics"] = { { "files_seen", 96412 }, { "allocated_bytes", 7516192768 } };
    return line.dump();
}

// Takes a path relative to the home folder, without a leading slash, since one is added here.
Json path(const std::string &relative, bool lossy = false)
{
    return { { "display", home() + "/" + relative }, { "lossy", lossy } };
}

// One member of a duplicate set. The flags have defaults and are filled by position, so an entry
// that needs a later one spells out those before it, as "g7" does for lossy.
struct Copy
{
    std::string path;
    int daysAgo;
    bool clone = false;
    bool otherNames = false;
    bool lossy = false;
};

// Builds one duplicate set. All copies have the same size, and the reclaimable bytes leave one
// copy in place: "b2" has three copies of 1,288,490,188 bytes, so two of them count,
// 2,576,980,376. The set needs at least one copy, because the count is unsigned and 0 - 1 would
// wrap. The first argument is also the name the "ticks" scene selects a set by.
Json set(const char *sha, std::uint64_t size, std::vector<Copy> copies)
{
    Json members = Json::array();
    // The times here are in seconds, so the milliseconds are divided by 1000; the large files
    // answer keeps milliseconds.
    for (const auto &c : copies)
        members.push_back({ { "path", path(c.path, c.lossy) },
                            { "allocated_bytes", size },
                            { "modified_unix", (unixMsAgo() - c.daysAgo * kDayMs) / 1000 },
                            { "clone", c.clone },
                            { "other_names", c.otherNames } });
    return { { "sha256", sha },
             { "size_bytes", size },
             { "reclaimable_bytes", size * (copies.size() - 1) },
             { "members", members } };
}

// The sets run from the largest file to the smallest and between them cover two and three copies,
// a clone, a file with other names and a path that is not exact. With empty set the answer is
// still a success, only without sets, so the page shows that nothing was found and not a failure.
std::string duplicatesAnswer(bool empty = false)
{
    Json groups = Json::array();
    if (!empty) {
        groups.push_back(set("a1", 3'994'091'520,
                             { { "Downloads/debian-12.4.0-amd64-DVD-1.iso", 40 },
                               { "Documents/Installers/debian-12.4.0-amd64-DVD-1.iso", 12 } }));
        groups.push_back(set("b2", 1'288'490'188,
                             { { "Videos/2023/wedding-reception.mp4", 300 },
                               { "Videos/Phone/VID_20230617_181243.mp4", 302 },
                               { "Backups/Phone 2023/Videos/VID_20230617_181243.mp4", 200, false, true } }));
        groups.push_back(
            set("c3", 412'000'000,
                { { "Music/Albums/Live at the Hall.flac", 900 }, { "Music/Copy/Live at the Hall.flac", 30, true } }));
        groups.push_back(set("d4", 88'000'000,
                             { { "Pictures/Holiday 2023/panorama.tiff", 120 },
                               { "Pictures/Phone/panorama.tiff", 120 },
                               { "Desktop/panorama.tiff", 2 } }));
        groups.push_back(
            set("e5", 6'500'000,
                { { "Pictures/Holiday 2023/IMG_1031.jpg", 420 }, { "Pictures/Phone/IMG_1031.jpg", 421 } }));
        groups.push_back(set("f6", 4'700'000,
                             { { "Documents/Taxes/2023 return.pdf", 200 },
                               { "Downloads/2023 return.pdf", 201 },
                               { "Downloads/2023 return (1).pdf", 199 } }));
        // The three bytes are the UTF-8 replacement character, shown where a name could not be
        // read as text, hence lossy. A hex escape takes every hex digit that follows, so the next
        // character must not be a digit or a letter from a to f; here it is a dot.
        groups.push_back(set(
            "g7", 2'100'000,
            { { "Documents/notes-\xEF\xBF\xBD.txt", 50, false, false, true }, { "Documents/Archive/notes.txt", 50 } }));
    }
    // Summed from the sets, so the total follows when one is added or changed. For the seven sets
    // it is 7,177,071,896 bytes, and 0 when there are none.
    std::uint64_t reclaimable = 0;
    for (const auto &g : groups)
        reclaimable += g["reclaimable_bytes"].get<std::uint64_t>();
    Json line = head("duplicates");
    line["results"] = { { "roots", Json::array({ { { "display", home() }, { "lossy", false } } }) },
                        { "min_size_bytes", 1000000 },
                        { "reclaimable_bytes", reclaimable },
                        { "groups", groups } };
    return line.dump();
}

// One row of the large files list, also filled by position with defaults at the end.
struct Large
{
    std::string path;
    std::uint64_t bytes;
    int modifiedDaysAgo;
    // Empty when the last opening is not known; the key is then left out of the answer.
    std::optional<int> openedDaysAgo;
    bool selectable = true;
    // A null value means that no cleaning rule covers the item, and the key is left out as well.
    Json rule = nullptr;
    bool folder = false;
    bool lossy = false;
};

// Builds the list of files, the list of folders or an empty one. The folders case is looked at
// first, so empty has an effect only for files.
std::string largeAnswer(bool folders = false, bool empty = false)
{
    std::vector<Large> items;
    if (folders) {
        // The last three values of a row are selectable, rule and folder. The .cache row cannot be
        // selected and the others can; two rows carry a rule, one of them with a tool.
        items = {
            { "Videos", 48'200'000'000, 3, std::nullopt, true, nullptr, true },
            { ".cache",
              12'400'000'000,
              0,
              std::nullopt,
              false,
              { { "id", "caches" }, { "title", "App caches" }, { "safety", "safe" } },
              true },
            { "Downloads", 9'700'000'000, 1, std::nullopt, true, nullptr, true },
            { "code/app/target",
              4'200'000'000,
              6,
              std::nullopt,
              true,
              { { "id", "cargo-target" }, { "title", "Rust build output" }, { "tool", "Cargo" }, { "safety", "safe" } },
              true },
            { "Music/Albums", 2'900'000'000, 400, std::nullopt, true, nullptr, true }
        };
    } else if (!empty) {
        // Ten files from the largest to the smallest, all above the 100,000,000-byte filter the
        // answer reports. They mix known and unknown opening dates, rows with and without a rule,
        // one row that cannot be selected and one lossy name. The scenes tick three of these by
        // path, so renaming a row means changing the steps too.
        items = { { "Videos/2023/wedding-reception.mp4", 4'831'838'208, 300, 200 },
                  { "Downloads/debian-12.4.0-amd64-DVD-1.iso",
                    3'994'091'520,
                    40,
                    std::nullopt,
                    true,
                    { { "id", "installers" }, { "title", "Installer images" }, { "safety", "review" } } },
                  { "VirtualBox VMs/Windows 11/Windows 11.vdi", 2'684'354'560, 2, 2 },
                  { ".local/share/Steam/steamapps/common/Portal 2/portal2/pak01_dir.vpk", 1'900'000'000, 600, 30 },
                  { "Backups/Phone 2023/Videos/VID_20230617_181243.mp4", 1'288'490'188, 200, std::nullopt },
                  { ".cache/pip/http-v2/a3/blob",
                    810'000'000,
                    9,
                    std::nullopt,
                    false,
                    { { "id", "pip-cache" }, { "title", "pip cache" }, { "tool", "pip" }, { "safety", "safe" } } },
                  { "Documents/Scans/\xEF\xBF\xBD-archive.tar", 640'000'000, 1000, std::nullopt, true, nullptr, false,
                    true },
                  { "Music/Albums/Live at the Hall.flac", 412'000'000, 900, 700 },
                  { "Downloads/gimp-2.10.36-setup.exe", 310'000'000, 140, std::nullopt },
                  { "Pictures/Holiday 2023/panorama.tiff", 188'000'000, 120, 119 } };
    }
    Json list = Json::array();
    std::uint64_t total = 0;
    for (const auto &item : items) {
        Json entry = { { "path", path(item.path, item.lossy) },
                       { "kind", item.folder ? "folder" : "file" },
                       { "allocated_bytes", item.bytes },
                       { "modified_unix_ms", unixMsAgo() - item.modifiedDaysAgo * kDayMs },
                       { "selectable", item.selectable } };
        // Added only when there is a date, so an unknown opening is a missing key and not a zero,
        // which would read as 1970.
        if (item.openedDaysAgo)
            entry["opened_unix_ms"] = unixMsAgo() - *item.openedDaysAgo * kDayMs;
        if (!item.rule.is_null())
            entry["rule"] = item.rule;
        list.push_back(entry);
        total += item.bytes;
    }
    // The total covers more than the rows listed: for the ten files, 1260 items are counted and
    // 1250 of them left out. The bytes are those of the rows plus 6,000,000,000 for the rest,
    // 17,058,774,476 + 6,000,000,000 = 23,058,774,476.
    Json line = head("large");
    line["results"] = { { "items", list },
                        { "total", { { "count", empty ? 0 : 1260 }, { "allocated_bytes", total + 6'000'000'000 } } },
                        { "truncated", empty ? 0 : 1250 },
                        { "filters",
                          { { "folders", folders },
                            { "min_size_bytes", 100000000 },
                            { "not_opened_days", nullptr },
                            { "not_modified_days", nullptr } } },
                        { "places", Json::array() },
                        { "folder_opened_dates", "unavailable" } };
    return line.dump();
}

// Used for both pages' outcome, whatever was ticked there. Two items are deleted and two skipped
// for different reasons. The figures agree: 3,994,091,520 + 1,288,490,188 = 5,282,581,708 freed,
// which is also the used bytes before less those after. Change them together.
std::string applyAnswer()
{
    Json line = head("apply");
    line["results"] = {
        { "freed_bytes", 5'282'581'708 },
        { "used_before_bytes", 412'000'000'000 },
        { "used_after_bytes", 406'717'418'292 },
        { "items",
          Json::array({ { { "path", path("Downloads/debian-12.4.0-amd64-DVD-1.iso") },
                          { "outcome", { { "result", "deleted" }, { "bytes", 3'994'091'520 } } } },
                        { { "path", path("Videos/Phone/VID_20230617_181243.mp4") },
                          { "outcome", { { "result", "deleted" }, { "bytes", 1'288'490'188 } } } },
                        { { "path", path("Music/Copy/Live at the Hall.flac") },
                          { "outcome", { { "result", "skipped" }, { "reason", "no_other_copy" } } } },
                        { { "path", path("Downloads/old-backup.tar") },
                          { "outcome", { { "result", "skipped" }, { "reason", "changed_since_scan" } } } } }) }
    };
    return line.dump();
}

// A failure carries one error and no results; the message is what the page has to show.
std::string failedAnswer(const char *command, const char *message)
{
    Json line = head(command, "failed");
    line["errors"] = Json::array({ { { "code", "failed" }, { "message", message } } });
    return line.dump();
}

std::string noReport()
{
    // The status alone says that there is no saved scan; there are no results to read.
    return head("report", "not_found").dump();
}

// A step that waits long enough for a progress view to redraw (at most every 100 ms).
Step pause()
{
    // An empty function, which the runner tells from a real step by testing it. Calling it would
    // throw std::bad_function_call.
    return nullptr;
}

// True once the saved scan has been looked for, whether or not one was found, so the "no-scan"
// scenes can settle on it.
bool loaded(AppModel &model)
{
    return WindowScenes::engineReady(model) && model.scan().hasLoaded();
}

// Runs a scene's steps one after another on the main thread, each as soon as the one before is done;
// a pause step waits a quarter of a second. The scene has settled once the last step is done. One
// runner per window, so the light and the dark picture each run the steps from the start.
class Runner : public QObject
{
public:
    // The model is the parent, so the runner is deleted with it and a scene can find it among the
    // model's children.
    Runner(std::vector<Step> steps, AppModel &model)
        : QObject(&model)
        , m_steps(std::move(steps))
        , m_model(model)
    {
        // The settled check in scene() looks the runner up by this name; both must stay the same.
        setObjectName(QStringLiteral("filesRenderRunner"));
        connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
        // Steps begin with the first tick and not here, so the window's preparation is finished
        // before any of them runs.
        m_timer.start(10);
    }

    // True at once for an empty list of steps.
    bool done() const { return m_next >= m_steps.size(); }

private:
    // Each tick runs as many steps as can finish, then returns at the first that cannot. That step
    // is called again from the start on the next tick, so a step must change nothing before it is
    // sure to return true, unless repeating it does no harm.
    void advance()
    {
        while (!done()) {
            const Step &step = m_steps[m_next];
            if (!step) {
                // The clock starts when the pause is first reached, and later ticks leave it
                // alone; setting it each time would make the pause endless.
                if (!m_pausedAt)
                    m_pausedAt = std::chrono::steady_clock::now();
                if (std::chrono::steady_clock::now() - *m_pausedAt < std::chrono::milliseconds(250))
                    return;
                // Cleared so that a later pause in the same list waits its own quarter of a
                // second.
                m_pausedAt.reset();
            } else if (!step(m_model)) {
                return;
            }
            ++m_next;
        }
        // Reached only when every step is done, since the loop returns in all other cases.
        m_timer.stop();
    }

    std::vector<Step> m_steps;
    // A reference to the parent, which outlives this object.
    AppModel &m_model;
    std::size_t m_next = 0;
    // Holds a time only while a pause is under way.
    std::optional<std::chrono::steady_clock::time_point> m_pausedAt;
    QTimer m_timer;
};

// Makes a window scene from a page, the engine's answers and the steps to run. The window loads
// the saved scan and shows the page first; the steps then act on the same model, and the scene
// counts as settled when the runner has finished.
WindowScene scene(SidebarItem page, FixtureEngine::Answers answers, std::vector<Step> steps)
{
    WindowScene scene;
    scene.answers = std::move(answers);
    scene.size = { 1080, 640 };
    // The steps are captured by value and copied again into each runner, so preparing a second
    // window starts from the first step.
    scene.prepare = [page, steps](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
        model.navigation().setSelection(page);
        // Not kept anywhere: the model owns it as its parent.
        new Runner(steps, model);
    };
    scene.settled = [](AppModel &model) {
        // Runner has no Q_OBJECT macro, so findChild cannot look for its type; it is found by name
        // as a QObject and cast. Before prepare has run there is none, and the scene is simply not
        // settled yet.
        const auto *runner = model.findChild<QObject *>(QStringLiteral("filesRenderRunner"));
        return runner && static_cast<const Runner *>(runner)->done();
    };
    return scene;
}

// The answers of an engine with access and a saved scan, plus what the scene adds. Inserting keeps
// entries that are already there, so access and report cannot be replaced this way; scenes without
// a report list their answers themselves.
FixtureEngine::Answers scanned(FixtureEngine::Answers more = {})
{
    FixtureEngine::Answers answers { { "access", accessAnswer() }, { "report", reportAnswer() } };
    answers.insert(more.begin(), more.end());
    return answers;
}

// The counters are left for the caller to fill in, as each phase uses different ones.
ProgressEvent event(ProgressEvent::Phase phase)
{
    ProgressEvent progress;
    progress.phase = phase;
    return progress;
}

// ---- duplicates ----

bool reportShown(AppModel &model)
{
    // Stricter than loaded(): there must be a report, and no job may be running, since a search or
    // a list needs both.
    return loaded(model) && model.scan().report().has_value() && model.jobs().isIdle();
}

// The user's search, once the engine and the report are there.
Step search()
{
    // Returns false before touching anything, so waiting has no effect, and true right after the
    // search is asked for, so it is asked for once.
    return [](AppModel &model) {
        if (!reportShown(model))
            return false;
        // The store is given the report and scope before the search is started on them.
        model.duplicates().prepare(model.scan().report(), model.scan().scope());
        model.duplicates().findDuplicates(model.scan().report());
        return true;
    };
}

Step answered()
{
    // Not searching is not enough, as that also holds before a search begins; there must be a
    // result or a failure too. Accepting either lets the "failed" scene use the same step.
    return [](AppModel &model) {
        return !model.duplicates().isSearching() &&
            (model.duplicates().result().has_value() || model.duplicates().failure().has_value());
    };
}

Step keepNewest()
{
    // Done at once, so it has to come after answered(); before that there are no sets to choose
    // from.
    return [](AppModel &model) {
        model.duplicates().keep(Keep::newest);
        return true;
    };
}

void addDuplicates(RenderList &list)
{
    const QString view = QStringLiteral("duplicates");
    const auto add = [&](const QString &state, WindowScene scene) {
        WindowScenes::add(list, view, state, std::move(scene));
    };

    // Waits with loaded, since reportShown would never be true without a report.
    add(QStringLiteral("no-scan"),
        scene(SidebarItem::duplicates, { { "access", accessAnswer() }, { "report", noReport() } }, { loaded }));
    add(QStringLiteral("before-search"), scene(SidebarItem::duplicates, scanned(), { reportShown }));
    // The engine has no answer for "duplicates" here. The progress is written directly, so the
    // picture shows fixed counters, and the pause lets the progress view redraw with them before
    // the scene settles.
    add(QStringLiteral("searching"),
        scene(SidebarItem::duplicates, scanned(),
              { search(),
                [](AppModel &model) {
                    ProgressEvent hashing = event(ProgressEvent::Phase::Hashing);
                    hashing.filesDone = 1234;
                    hashing.filesTotal = 5678;
                    hashing.bytesRead = 2'600'000'000;
                    hashing.bytesTotal = 6'400'000'000;
                    model.duplicates().progress().setLatest(hashing);
                    return true;
                },
                pause() }));
    add(QStringLiteral("results"),
        scene(SidebarItem::duplicates, scanned({ { "duplicates", duplicatesAnswer() } }), { search(), answered() }));
    add(QStringLiteral("ticks"),
        scene(SidebarItem::duplicates, scanned({ { "duplicates", duplicatesAnswer() } }),
              { search(), answered(), keepNewest(), [](AppModel &model) {
                   // The second set's copies, to show ticks in the pane.
                   model.duplicates().setSelectedGroup("b2");
                   return true;
               } }));
    // Passes on what deleteChecked returns, so the runner tries again on the next tick until the
    // deletion has been taken.
    const Step deleteTicked = [](AppModel &model) {
        return model.duplicates().deleteChecked();
    };
    // There is no answer for "apply", unlike in "outcome" below; the progress is set by hand in
    // its place, followed by a pause for the redraw.
    add(QStringLiteral("deleting"),
        scene(SidebarItem::duplicates, scanned({ { "duplicates", duplicatesAnswer() } }),
              { search(), answered(), keepNewest(), deleteTicked,
                [](AppModel &model) {
                    ProgressEvent deleting = event(ProgressEvent::Phase::Deleting);
                    deleting.itemsDone = 3;
                    deleting.itemsTotal = 9;
                    model.cleanup().progress().setLatest(deleting);
                    return true;
                },
                pause() }));
    add(QStringLiteral("outcome"),
        scene(SidebarItem::duplicates, scanned({ { "duplicates", duplicatesAnswer() }, { "apply", applyAnswer() } }),
              { search(), answered(), keepNewest(), deleteTicked, [](AppModel &model) {
                   return model.cleanup().state().is == CleanupState::Case::finished;
               } }));
    // A result without sets still has a value, so answered() is satisfied.
    add(QStringLiteral("empty"),
        scene(SidebarItem::duplicates, scanned({ { "duplicates", duplicatesAnswer(true) } }),
              { search(), answered() }));
    add(QStringLiteral("failed"),
        scene(SidebarItem::duplicates,
              scanned({ { "duplicates", failedAnswer("duplicates", "The saved scan of this drive is damaged.") } }),
              { search(), answered() }));
}

// ---- large files ----

Step listed()
{
    // Only waits and asks for nothing. It ends on a result or a failure, so it also serves the
    // "empty" and "failed" scenes.
    return [](AppModel &model) {
        return reportShown(model) && !model.largeFiles().isLoading() &&
            (model.largeFiles().result().has_value() || model.largeFiles().failure().has_value());
    };
}

Step tick(const char *relative)
{
    // The file is named by its full path, built the same way as in path(). The step toggles, so
    // running it twice for one file would take the tick away again.
    return [relative](AppModel &model) {
        model.largeFiles().toggle(home() + "/" + relative);
        return true;
    };
}

void addLargeFiles(RenderList &list)
{
    const QString view = QStringLiteral("largeFiles");
    const auto add = [&](const QString &state, WindowScene scene) {
        WindowScenes::add(list, view, state, std::move(scene));
    };

    add(QStringLiteral("no-scan"),
        scene(SidebarItem::largeFiles, { { "access", accessAnswer() }, { "report", noReport() } }, { loaded }));
    // No answer for "large" is given, and the scene settles as soon as the report is there,
    // without waiting for a list.
    add(QStringLiteral("loading"), scene(SidebarItem::largeFiles, scanned(), { reportShown }));
    add(QStringLiteral("results"),
        scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer() } }), { listed() }));
    // Shared by "ticks", "deleting" and "outcome". The list must be there first; then three files
    // are ticked, and one of them is selected as well.
    const std::vector<Step> ticked { listed(), tick("Videos/2023/wedding-reception.mp4"),
                                     tick("Downloads/debian-12.4.0-amd64-DVD-1.iso"),
                                     tick("Downloads/gimp-2.10.36-setup.exe"), [](AppModel &model) {
                                         model.largeFiles().setSelection(home() +
                                                                         "/Downloads/debian-12.4.0-amd64-DVD-1.iso");
                                         return true;
                                     } };
    add(QStringLiteral("ticks"), scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer() } }), ticked));
    // The order of these copies matters: finished is taken after the deletion is added but before
    // the progress is, so "outcome" deletes for real and never sees the hand-set counters.
    std::vector<Step> deleting = ticked;
    deleting.push_back([](AppModel &model) { return model.largeFiles().deleteChecked(); });
    std::vector<Step> finished = deleting;
    deleting.push_back([](AppModel &model) {
        // The variable hides the function of the same name, which is why the call is written with
        // its namespace.
        ProgressEvent event = sorvik::render::event(ProgressEvent::Phase::Deleting);
        event.itemsDone = 1;
        // Three items, the number ticked in the shared steps.
        event.itemsTotal = 3;
        model.cleanup().progress().setLatest(event);
        return true;
    });
    deleting.push_back(pause());
    add(QStringLiteral("deleting"), scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer() } }), deleting));
    // Waits for the cleanup to finish, which the "apply" answer in this scene makes possible.
    finished.push_back([](AppModel &model) { return model.cleanup().state().is == CleanupState::Case::finished; });
    add(QStringLiteral("outcome"),
        scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer() }, { "apply", applyAnswer() } }), finished));
    add(QStringLiteral("empty"),
        scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer(false, true) } }), { listed() }));
    // Lists once, switches the filter to folders and waits again for the list. The answer is the
    // folder list both times, as the fixture has one entry per command.
    add(QStringLiteral("folders"),
        scene(SidebarItem::largeFiles, scanned({ { "large", largeAnswer(true) } }),
              { listed(),
                [](AppModel &model) {
                    // Changes a copy of the current filters and hands it back, so the others keep
                    // their values.
                    LargeFilters filters = model.largeFiles().filters();
                    filters.folders = true;
                    model.largeFiles().setFilters(filters);
                    return true;
                },
                listed() }));
    add(QStringLiteral("failed"),
        scene(SidebarItem::largeFiles,
              scanned({ { "large", failedAnswer("large", "The saved scan of this drive is damaged.") } }),
              { listed() }));
}

} // namespace

// Adds the scenes of both pages, duplicates first. Nothing is drawn here: each scene is only
// described, and its window and runner are made when its picture is.
void filesRenders(RenderList &list)
{
    addDuplicates(list);
    addLargeFiles(list);
}

} // namespace sorvik::render
