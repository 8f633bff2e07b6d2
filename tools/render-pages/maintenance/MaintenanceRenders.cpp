// The Optimize page in each of its states: checking, a checkup with something worth fixing, all fine,
// free space low, fixing, the receipt, a fix run or a checkup that failed, the tools without the helper
// with a tool's details open, the confirmation, and the engine stopped. The store runs over an engine
// that answers as ours does on a Linux desktop.

#include "Disk_Sorvik/maintenance/FixBar.h"
#include "Disk_Sorvik/maintenance/OptimizeView.h"
#include "Disk_Sorvik/maintenance/ToolTile.h"
#include "Disk_Sorvik/maintenance/ToolsCard.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/maintenance/HelperService.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "platform/QtExecutor.h"
#include "shared/core/Clock.h"
#include "shared/core/JsonDecode.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/window/RefusingEngine.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include <chrono>
#include <map>
#include <mutex>

namespace sorvik::render {
namespace {

// Shared by the scene windows and the confirmation, so their pictures are listed under one view.
const QString kView = QStringLiteral("optimize");

// Wraps results in the envelope of a successful reply. The pieces are joined as text with no
// escaping, so results must already be valid JSON and the other two must hold no quotes or
// backslashes. The request's id is left out here; SceneEngine adds it when it replies.
std::string answer(const std::string &command, const std::string &status, const std::string &results)
{
    return R"({"schema_version":5,"command":")" + command + R"(","status":")" + status +
        R"(","exit_code":0,"errors":[],"warnings":[],"results":)" + results + "}";
}

// The failing counterpart of answer(): exit code 1, one error and no results at all. The message
// goes in unescaped, so it must not contain a straight quote or a backslash.
std::string failed(const std::string &command, const std::string &message)
{
    return R"({"schema_version":5,"command":")" + command + R"(","status":"failed","exit_code":1,"errors":[)" +
        R"({"code":"io","message":")" + message + R"("}],"warnings":[]})";
}

// The engine's tasks on Linux; the font cache was rebuilt two days ago, and the resolver's tool is not
// installed (a system without systemd-resolved).
std::string tasks()
{
    // Fifty hours is two full days with two hours to spare. The time is worked out when this
    // function is called, which happens while the list is being filled and not when the page is
    // drawn.
    return answer(
        "maintain", "ok",
        R"({"tasks":[)"
        R"({"id":"dns","title":"Flush the DNS cache","fixes":"Sites and servers that moved are found again instead of failing","commands":["resolvectl flush-caches"],"admin":true,"interrupts":["name lookups for a moment"],"restart":false,"duration":"A few seconds","optimize":false,"missing_tools":["resolvectl"]},)"
        R"({"id":"spotlight","title":"Rebuild the file index","fixes":"File search finds new and moved files again","commands":["updatedb"],"admin":true,"interrupts":["file search until the index is rebuilt"],"restart":false,"duration":"A few minutes","optimize":false,"state":{"indexing":false}},)"
        R"({"id":"icon-cache","title":"Rebuild the icon cache","fixes":"Apps show their own icons and menus list every app","commands":["gtk-update-icon-cache --force --quiet /usr/share/icons/hicolor"],"admin":true,"interrupts":[],"restart":false,"duration":"Under a minute","optimize":false},)"
        R"({"id":"fonts","title":"Rebuild the font cache","fixes":"Newly installed fonts show up and text draws with the right fonts","commands":["fc-cache --force"],"admin":false,"interrupts":["apps that are starting"],"restart":false,"duration":"Under a minute","optimize":true,"last_run":{"time_ms":)" +
            std::to_string(unixMsAgo(std::chrono::hours(50))) + R"(,"result":"done"}}]})");
}

// 3221225472 bytes is 3 x 1024 x 1024 x 1024. The findings list stays empty while truncated gives
// 3, the same number as the safe count, so the reply carries totals without any items.
const std::string kSafe =
    answer("findings", "ok",
           R"({"findings":[],"truncated":3,"totals":{"safe":{"allocated_bytes":3221225472,"count":3},)"
           R"("excluded":{"allocated_bytes":0,"count":0},"review":{"allocated_bytes":0,"count":0},)"
           R"("keep":{"allocated_bytes":0,"count":0}}})");

// A checkup as the engine words it; the groups of free space, thumbnails and Trash are the scene's.
std::string checkup(const char *freeSpace, const char *thumbnails, const char *trash)
{
    // Only the exact word "worth_fixing" selects the variant with a fix, already ticked; any other
    // value gives the fine one. So checkup("fine", "worth_fixing", "good_to_know") has 142 GB
    // free, 412 MB of previews to fix and 1.8 GB in the Trash.
    const bool worthFixing = std::string(thumbnails) == "worth_fixing";
    const std::string thumbnailCheck = worthFixing
        ? R"({"id":"thumbnails","group":"worth_fixing","title":"Thumbnail cache","evidence":"Picture previews take 412 MB; they are made again when needed.","amount":"412 MB","fix":"thumbnails","ticked":true})"
        : R"({"id":"thumbnails","group":"fine","title":"Thumbnail cache","evidence":"Picture previews take 38 MB.","amount":"38 MB"})";
    const bool low = std::string(freeSpace) == "worth_fixing";
    // The Trash has its own trigger word, "good_to_know"; "worth_fixing" here would give the group
    // that name but keep the 12 MB sentence.
    const std::string trashWords = std::string(trash) == "good_to_know"
        ? "The Trash holds 1.8 GB. Empty it to get the space back."
        : "The Trash holds 12 MB.";
    // The groups for free space and Trash are written into the reply as passed, while the
    // thumbnails group is part of the text chosen above. A misspelt group would therefore reach
    // the store unchanged.
    return answer(
        "optimize", "ok",
        R"({"checks":[{"id":"free-space","group":")" + std::string(freeSpace) +
            R"(","title":"Free space","evidence":")" + (low ? "18.4 GB free of 512 GB." : "142 GB free of 512 GB.") +
            R"(","amount":")" + (low ? "18.4 GB" : "142 GB") + R"("},)" +
            R"({"id":"memory","group":"fine","title":"Memory","evidence":"9.6 GB of memory is free to use.","amount":"9.6 GB"},)" +
            thumbnailCheck + R"(,{"id":"trash","group":")" + trash + R"(","title":"Trash","evidence":")" + trashWords +
            R"("}],"checked_ms":)" + std::to_string(unixMsAgo()) +
            R"(,"history":{"since_ms":1760000000000,"freed_bytes":5210000000,"fixes":4}})");
}

// The two fixes report in different places: fonts under tasks, and thumbnails under fixes with
// sizes before and after. The freed total agrees with them: 412000000 - 0 = 412000000, the 412 MB
// that the checkup names.
const std::string kReceipt =
    answer("optimize", "ok",
           R"({"freed_bytes":412000000,"items":[],"tasks":[{"id":"fonts","result":"done"}],"restart":[],)"
           R"("fixes":[{"id":"thumbnails","result":"done","before":{"bytes":412000000},"after":{"bytes":0}}]})");

// Answers each command from its table (the checkup under "optimize --check"); a fix run reports its
// first fix as running and then waits, as would a long one.
class SceneEngine final : public EngineTransport
{
public:
    // The keys are command names as send() forms them, and the values are whole replies without an
    // id.
    explicit SceneEngine(std::map<std::string, std::string> answers)
        : m_answers(std::move(answers))
    { }

    // Starting cannot fail here. The handlers are kept for send(), which uses them under the same
    // lock.
    std::optional<EngineError> start(Handlers handlers) override
    {
        std::lock_guard lock(m_mutex);
        m_handlers = std::move(handlers);
        return std::nullopt;
    }

    // Replies before it returns, on the caller's thread. A command that has no entry and is not a
    // fix run gets no line at all, so its request stays open; the "checking" scene depends on
    // that.
    std::optional<EngineError> send(std::string line) override
    {
        const json::Json request = json::parse(line);
        if (!request.contains("args"))
            return std::nullopt; // a cancel line
        const auto &args = request.at("args");
        std::string command = args.at(0).get<std::string>();
        // A checkup and a fix run are the same command with different arguments. The longer key
        // keeps them apart, so a scene can answer the checkup and leave the run waiting.
        if (command == "optimize" && args.size() > 1 && args.at(1) == "--check")
            command += " --check";
        std::vector<std::string> lines;
        if (const auto found = m_answers.find(command); found != m_answers.end()) {
            json::Json final = json::parse(found->second);
            // The prepared replies carry no id, so each takes the one from the request it answers,
            // which ties the reply to that request.
            final["id"] = request.at("id");
            lines.push_back(final.dump());
        } else if (command == "optimize") {
            // Only a progress event is sent and no final reply, which leaves the run unfinished
            // for as long as the scene lives. The task named is the first argument after the
            // command, so a fix run must have at least one.
            lines.push_back(json::Json {
                { "id", request.at("id") },
                { "event", "progress" },
                { "phase", "maintaining" },
                { "elapsed_ms", 40 },
                { "task",
                  args.at(1) } }.dump());
        }
        // The lock is held while the line handler runs and is not recursive: a handler must not
        // call start() or send() on the same thread before it returns.
        std::lock_guard lock(m_mutex);
        for (auto &text : lines)
            m_handlers.line(std::move(text));
        return std::nullopt;
    }

    // There is no process or thread behind this engine, so nothing has to be ended.
    void stop() override { }

private:
    std::map<std::string, std::string> m_answers;
    std::mutex m_mutex;
    Handlers m_handlers;
};

class SceneHelper final : public HelperService
{
public:
    // The status is fixed for the scene's life; nothing the page does can change it.
    explicit SceneHelper(HelperStatus status)
        : m_status(status)
    { }
    HelperStatus status() const override { return m_status; }
    // These requests do nothing and drop their callback, so a scene that registers the helper or
    // runs a task through it would wait without end.
    void registerHelper(ChangeDone) override { }
    void unregisterHelper(ChangeDone) override { }
    void run(const PrivilegedHelper::Task &, RunDone) override { }

private:
    HelperStatus m_status;
};

// Describes one state of the page as data, which SceneWindow turns into a live page. The functions
// are used in the order prepare, settled, finish, and any of them may be left empty.
struct Scene
{
    std::map<std::string, std::string> answers;
    // When set, the engine refuses to start with this message and the answers are not used.
    std::optional<std::string> startFailure;
    HelperStatus helper = HelperStatus::notRegistered;
    // Done to the store once the page stands, and when the scene is ready to be drawn.
    std::function<void(MaintenanceStore &, OptimizeView &)> prepare;
    // Asked again and again until it returns true, so it should only look and not change anything.
    // Left empty, the scene counts as settled once it has been prepared.
    std::function<bool(const MaintenanceStore &, OptimizeView &)> settled;
    // Done once the scene has settled, before it is drawn (what depends on the final layout).
    std::function<void(OptimizeView &)> finish;
};

// The page and everything behind it, in one window.
class SceneWindow : public QWidget
{
public:
    // Builds the real stores and view over a made-up engine and helper, so the picture shows the
    // page's own logic at work.
    explicit SceneWindow(Scene scene)
        : m_scene(std::move(scene))
        , m_client(
              [this]() -> std::unique_ptr<EngineTransport> {
                  // Reads m_scene through this, whenever the client asks for a transport. That
                  // works because m_scene is the first member and is filled before the client is
                  // built.
                  if (m_scene.startFailure)
                      return std::make_unique<RefusingEngine>(*m_scene.startFailure);
                  return std::make_unique<SceneEngine>(m_scene.answers);
              },
              m_main)
        , m_helper(m_scene.helper)
        , m_store(m_client, m_scan, m_helper, m_main, m_clock, "/usr/libexec/disk-sorvik/sorvik")
    {
        resize(920, 1040);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new OptimizeView({ m_engine, m_store, m_navigation, m_scan, m_clock, nullptr });
        layout->addWidget(m_view);
        // The engine starts last, when the store and the view already stand, so neither can miss
        // its first change of state.
        m_engine.start();
    }

    // Moves the scene on by one step per call and returns true once it can be drawn. The steps
    // are: wait for the engine, prepare, wait for the scene's own test, finish. It returns false
    // right after prepare or finish has had its turn, so events and layout can catch up before the
    // next look.
    bool settled()
    {
        if (!m_prepared) {
            const bool engineSettled = m_engine.state().kind == EngineStore::State::Kind::Ready ||
                m_engine.state().kind == EngineStore::State::Kind::Stopped;
            // A ready engine is not enough: the tools arrive in a reply of their own, so the scene
            // also waits for a list of tasks that isn't empty. A stopped engine sends none, and is
            // let through without them.
            if (!engineSettled || (m_engine.state().kind == EngineStore::State::Kind::Ready && m_store.tasks().empty()))
                return false;
            m_prepared = true;
            if (m_scene.prepare)
                m_scene.prepare(m_store, *m_view);
            return false;
        }
        if (m_scene.settled && !m_scene.settled(m_store, *m_view))
            return false;
        if (m_scene.finish && !m_finished) {
            // Marked before the call, so finish runs once however many more times the window is
            // asked.
            m_finished = true;
            m_scene.finish(*m_view);
            return false;
        }
        return true;
    }

private:
    // Members are built in this order, whatever order the constructor lists them in. The scene,
    // executor, clock, settings and job centre come before the client and stores that take them,
    // and m_store comes last because it needs the client, the scan store and the helper.
    Scene m_scene;
    QtExecutor m_main;
    SystemClock m_clock;
    MemorySettingsStore m_settings;
    JobCenter m_jobs;
    EngineClient m_client;
    EngineStore m_engine { m_client, m_main, m_clock, &m_jobs };
    ScanStore m_scan { m_client, m_settings, m_main, m_clock, &m_jobs };
    NavigationModel m_navigation;
    SceneHelper m_helper;
    MaintenanceStore m_store;
    OptimizeView *m_view = nullptr;
    bool m_prepared = false;
    bool m_finished = false;
};

// The three replies that a page with a finished checkup needs. "optimize" is left out on purpose:
// a fix run then only reports progress, and scenes that want it to end add that key themselves.
std::map<std::string, std::string> answered(std::string check)
{
    return { { "maintain", tasks() }, { "findings", kSafe }, { "optimize --check", std::move(check) } };
}

// Having a checkup is not enough, since an earlier one may be held while a new one runs. The bar
// must have settled too, or the picture could catch it halfway through a change.
bool checked(const MaintenanceStore &store, OptimizeView &view)
{
    return store.checkup() && !store.isChecking() && view.barSettled();
}

// A checkup answered with this line, drawn once it has been applied.
Scene checkedScene(std::string checkupAnswer)
{
    // No prepare is set, so the scene relies on the page asking for its checkup by itself.
    Scene scene;
    scene.answers = answered(std::move(checkupAnswer));
    scene.settled = checked;
    return scene;
}

// The scene is captured by value, so each window gets its own copy and callers can go on to change
// theirs. The cast in the readiness test holds because the entry's widget is always a SceneWindow.
void add(RenderList &list, const QString &state, Scene scene)
{
    list.add(
        kView, state, [scene](RenderContext &) { return new SceneWindow(scene); },
        [](QWidget *window) { return static_cast<SceneWindow *>(window)->settled(); });
}

void addCheckups(RenderList &list)
{
    // Leaves out the reply to "optimize --check", so the checkup starts and never ends. The scene
    // is ready as soon as the store says it is checking.
    Scene checking;
    checking.answers = { { "maintain", tasks() }, { "findings", kSafe } };
    checking.settled = [](const MaintenanceStore &store, OptimizeView &) {
        return store.isChecking();
    };
    add(list, QStringLiteral("checking"), checking);

    add(list, QStringLiteral("worth-fixing"), checkedScene(checkup("fine", "worth_fixing", "good_to_know")));
    add(list, QStringLiteral("all-fine"), checkedScene(checkup("fine", "fine", "fine")));
    add(list, QStringLiteral("free-space-low"), checkedScene(checkup("worth_fixing", "worth_fixing", "good_to_know")));

    // Waits for a failure and not for checked(), which asks for a checkup that this scene never
    // gets.
    Scene failedCheck;
    failedCheck.answers = { { "maintain", tasks() },
                            { "findings", kSafe },
                            { "optimize --check",
                              failed("optimize", "The startup disk’s mount table couldn’t be read.") } };
    failedCheck.settled = [](const MaintenanceStore &store, OptimizeView &) {
        return store.checkupFailure().has_value();
    };
    add(list, QStringLiteral("checkup-failed"), failedCheck);
}

// Builds the three fix-run pictures from one base scene. The receipt and the failed fix copy it
// with its prepare step, then add a reply for "optimize" and their own test for being ready.
void addRuns(RenderList &list)
{
    Scene fixing;
    fixing.answers = answered(checkup("fine", "worth_fixing", "good_to_know"));
    fixing.prepare = [](MaintenanceStore &store, OptimizeView &) {
        // The fix is started from the callback of the checkup, so the store has the results before
        // the run begins. Fonts are selected by hand because the checkup lists no check for them;
        // thumbnails come already ticked.
        store.check([&store] {
            store.setSelected("fonts", true);
            store.fix({ "thumbnails", "fonts" });
        });
    };
    // Needs a run in progress, which lasts because the engine sends one progress event and no end.
    fixing.settled = [](const MaintenanceStore &store, OptimizeView &view) {
        return store.checkup() && !store.running().empty() && view.barSettled();
    };
    add(list, QStringLiteral("fixing"), fixing);

    Scene receipt = fixing;
    // With this entry the engine sends a final reply instead of the progress event, so the same
    // run ends at once with a receipt.
    receipt.answers["optimize"] = kReceipt;
    receipt.settled = [](const MaintenanceStore &store, OptimizeView &view) {
        return store.receipt() && !store.isRunning() && view.barSettled();
    };
    add(list, QStringLiteral("receipt"), receipt);

    Scene failedFix = fixing;
    failedFix.answers["optimize"] =
        failed("optimize", "The thumbnail folder is a link to another disk; nothing was removed.");
    // Waits until the run is over as well as failed, so the picture doesn't show the failure next
    // to a run still in progress.
    failedFix.settled = [](const MaintenanceStore &store, OptimizeView &view) {
        return store.fixFailure() && !store.isRunning() && view.barSettled();
    };
    add(list, QStringLiteral("fix-failed"), failedFix);

    Scene noHelper = checkedScene(checkup("fine", "fine", "fine"));
    noHelper.helper = HelperStatus::unsupported;
    // Opens the details of the DNS tool, whose task needs admin rights and names a missing
    // command. If the page has no such tile, nothing is opened and the page is drawn as it stands.
    noHelper.finish = [](OptimizeView &view) {
        if (ToolTile *dns = view.tools()->tile("dns"))
            view.tools()->showInfo(dns);
    };
    add(list, QStringLiteral("tools-without-helper"), noHelper);

    // Needs no answers, prepare or settled: the first look that finds the engine stopped marks the
    // scene as prepared, and the next one reports it ready.
    Scene stopped;
    stopped.startFailure = "Disk Sorvik is damaged. Download it again from disksorvik.qetra.com.";
    add(list, QStringLiteral("engine-stopped"), stopped);
}

void addConfirmation(RenderList &list)
{
    // Shows the alert by itself, with no page or engine behind it. Its texts are written out here,
    // so they don't follow changes to the tasks above.
    list.add(kView, QStringLiteral("confirm"), [](RenderContext &) -> QWidget * {
        return ConfirmAlert::make(nullptr, QStringLiteral("Fix 2 things?"),
                                  QStringLiteral("Font caches: Apps that are starting."), QStringLiteral("Fix 2"));
    });
}

} // namespace

// Adds the checkups first, then the runs, then the confirmation. Filling the list also builds the
// replies, so times such as checked_ms date from this call.
void maintenanceRenders(RenderList &list)
{
    addCheckups(list);
    addRuns(list);
    addConfirmation(list);
}

} // namespace sorvik::render
