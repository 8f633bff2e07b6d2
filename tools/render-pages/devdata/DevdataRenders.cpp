// The Developer and AI Agents pages in each of their states (findings, nothing found, no scan, the engine
// stopped, the first scan running and failed, cleaning, the clean's outcome, the confirmation) over an engine that
// answers as ours does, and the CLI and Agents page for each state of the command-line link, its model answered from a
// table.

#include "Disk_Sorvik/devdata/CLIAndAgentsView.h"
#include "Disk_Sorvik/devdata/FindingsAreaView.h"
#include "Disk_Sorvik/shell/PageRegistry.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/devdata/CleanConfirmation.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/settings/PreviewFrame.h"
#include "tools/render-pages/window/FixtureApp.h"

#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvik::render {
namespace {

// Builds the opening of an engine answer and leaves the JSON object open on purpose: each caller
// appends its own fields, starting with a comma, and the closing brace. Without that last brace
// the line would not parse. The arguments go in as they are, with no escaping, so a quote or
// backslash in one would break the line; the same holds for the other string builders here.
std::string head(const std::string &command, const std::string &status = "ok")
{
    return R"({"schema_version":5,"command":")" + command + R"(","status":")" + status +
        R"(","exit_code":0,"errors":[],"warnings":[])";
}

std::string report()
{
    // The start time is worked out when this function is called, which is why the report is a
    // function and not a constant like the answers below. The call happens in addArea, while the
    // list is being filled, so the five minutes count from then and not from the moment a picture
    // is drawn.
    const auto started = unixMsAgo(std::chrono::minutes(5));
    return head("report") + R"(,"scan_id":"b82e04d1-95a3-4c7f-8e2b-61d9f0a3c5e7","started_at_unix_ms":)" +
        std::to_string(started) +
        R"(,"elapsed_ms":2318,"scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
        R"("metrics":{"files_seen":96412,"allocated_bytes":7516192768}})";
}

// One entry of the findings list, as a complete object without a comma; findings() puts those in.
// The category is always "x" and the kind always "folder", whatever the path is. The cleanup kind
// is "delete" unless the caller names another, such as "delete_contents" for a folder that stays
// while its contents go.
std::string finding(const std::string &path, const std::string &rule, const std::string &title,
                    const std::string &safety, const std::string &tool, std::uint64_t bytes,
                    const std::string &explanation, const std::string &cleanup = "delete")
{
    return R"({"path":{"display":")" + path + R"(","lossy":false},"rule":")" + rule + R"(","title":")" + title +
        R"(","category":"x","safety":")" + safety + R"(","tool":")" + tool + R"(","allocated_bytes":)" +
        std::to_string(bytes) + R"(,"explanation":")" + explanation + R"(","cleanup":{"kind":")" + cleanup +
        R"("},"kind":"folder"})";
}

// Joins the entries into one answer. The safe total is not summed from the items but given by the
// caller, so a change to the list means changing that number too. The counts and the review and
// keep totals are fixed text.
std::string findings(const std::vector<std::string> &items, std::uint64_t safe)
{
    std::string list;
    // The comma goes before each item except the first, so an empty list gives "[]", which the
    // "none" state relies on.
    for (const std::string &item : items)
        list += (list.empty() ? "" : ",") + item;
    return head("findings") + R"(,"results":{"findings":[)" + list + R"(],"truncated":0,"totals":{"safe":)" +
        R"({"allocated_bytes":)" + std::to_string(safe) +
        R"(,"count":3},"review":{"allocated_bytes":0,"count":0},"keep":{"allocated_bytes":0,"count":0}}}})";
}

// Built once when the program starts, through finding() alone, so it depends on no other global's
// initialization order. The two node_modules entries share rule and title and differ in path and
// size.
const std::vector<std::string> kDeveloper {
    finding("/home/ana/.cache/pip", "pip-cache", "pip cache", "safe", "pip", 2147483648, "Downloaded packages.",
            "delete_contents"),
    finding("/home/ana/.npm/_cacache", "npm-cache", "npm cache", "safe", "npm", 1610612736, "Downloaded packages."),
    finding("/home/ana/.gradle/caches", "gradle-cache", "Gradle caches", "review", "Gradle", 3221225472,
            "Builds download these again.", "delete_contents"),
    finding("/home/ana/.cargo/registry", "cargo-registry", "Cargo registry", "safe", "Cargo", 912680550,
            "Crates download again when a build needs them."),
    finding("/home/ana/Projects/shop/node_modules", "node_modules", "node_modules", "safe", "npm", 734003200,
            "Installed dependencies."),
    finding("/home/ana/Projects/shop/target", "cargo_target", "Cargo build output", "review", "Cargo", 6442450944,
            "Build output of the project."),
    finding("/home/ana/Projects/site/node_modules", "node_modules", "node_modules", "safe", "npm", 412090368,
            "Installed dependencies."),
};

// Covers the three safety levels: one finding to keep, two safe and one to review. The two safe
// ones add up to 197132288 + 33554432 = 230686720 bytes, the total devdataRenders passes with this
// list.
const std::vector<std::string> kAgents {
    finding("/home/ana/.claude/projects", "claude-history", "Claude Code history", "keep", "Claude Code", 268435456,
            "Your conversations with the agent."),
    finding("/home/ana/.local/share/claude/versions/1.0.58", "claude-versions", "Old Claude Code version", "safe",
            "Claude Code", 197132288, "Replaced by a newer version."),
    finding("/home/ana/.codex/log/codex-tui.log", "codex-log", "Codex log", "safe", "Codex", 33554432,
            "The agent writes a new one."),
    finding("/home/ana/.cursor/logs", "cursor-logs", "Cursor logs", "review", "Cursor", 73400320,
            "Logs of past sessions."),
};

// One answer serves both areas, since it holds a bucket for each. The developer bucket has two
// unlisted folders and the agents bucket none, so the two pages show both cases.
const std::string kBreakdown = head("breakdown") +
    R"(,"results":{"buckets":[{"bucket":"developer","label":"Developer","allocated_bytes":21474836480,"files":912044,)"
    R"("unlisted":[{"path":{"display":"/home/ana/.local/share/containers","lossy":false},"allocated_bytes":3221225472},)"
    R"({"path":{"display":"/home/ana/.rustup/toolchains","lossy":false},"allocated_bytes":1932735283}]},)"
    R"({"bucket":"ai_agents","label":"AI agents","allocated_bytes":612368384,"files":5120,"unlisted":[]}],)"
    R"("total_allocated_bytes":214748364800}})";

// A progress event and not a finished answer. Given alone as the answer to "clean", it carries no
// result, and the "cleaning" state waits for a cleanup that is still running.
const std::string kCleaning =
    R"({"event":"progress","phase":"deleting","elapsed_ms":1200,"items_done":1,"items_total":3})";

// The numbers agree with each other: the two deleted items give 2147483648 + 1610612736 =
// 3758096384 freed bytes, which is also 229312061440 - 225553965056, used before less used after.
// The skipped item counts 0 bytes. Keep all three in step when an item changes.
const std::string kCleaned = head("clean") +
    R"(,"results":{"freed_bytes":3758096384,"used_before_bytes":229312061440,)"
    R"("used_after_bytes":225553965056,"items":[)"
    R"({"path":{"display":"/home/ana/.cache/pip","lossy":false},"rule":"pip-cache","outcome":{"result":"deleted","bytes":2147483648}},)"
    R"({"path":{"display":"/home/ana/.npm/_cacache","lossy":false},"rule":"npm-cache","outcome":{"result":"deleted","bytes":1610612736}},)"
    R"({"path":{"display":"/home/ana/.cargo/registry","lossy":false},"rule":"cargo-registry","outcome":{"result":"skipped","bytes":0,"reason":{"kind":"in_use","detail":"in use by cargo"}}}]}})";

// What differs between the two findings pages; everything else in addArea is shared.
struct Area
{
    // The view name the pictures are listed under.
    QString view;
    // Picks the store, the sidebar page and the confirmation's example: true for Developer, false
    // for AI Agents.
    bool developer;
    std::vector<std::string> items;
    // The safe total handed to findings() as it is, next to the items it should describe.
    std::uint64_t safe;
};

// The cast gives both arms of the conditional the base type, so the result refers to the model's
// own store and nothing is copied.
FindingsAreaStore &storeOf(FixtureApp &app, bool developer)
{
    return developer ? static_cast<FindingsAreaStore &>(app.model.developer()) : app.model.aiAgents();
}

FindingsAreaView *pageOf(FixtureApp &app, bool developer)
{
    // Each call builds a new page through the registry, as a sidebar choice would name it. The
    // static_cast below is unchecked, so the factories for these two items must go on building a
    // FindingsAreaView.
    QWidget *page = PageRegistry::factory(developer ? SidebarItem::devtools : SidebarItem::aiAgents)(app.pages);
    return static_cast<FindingsAreaView *>(page);
}

// Both halves are needed: the engine can be ready while the saved scan is still being read, and a
// load can end with no engine running, which is the "engine-stopped" state.
bool started(FixtureApp &app)
{
    return app.model.engine().state().kind == EngineStore::State::Kind::Ready && app.model.scan().hasLoaded();
}

// The store loads as the page would once shown (the render waits for the answer before it builds it).
bool loadedOnce(FixtureApp &app, bool developer)
{
    // The name of a dynamic property on the store that remembers how far the load is: not set
    // means not asked, false means asked, true means answered. It lives on the store, so each new
    // app starts afresh. It is static so that the callback below can use it without capturing it.
    static const char *const kAsked = "renderLoad";
    FindingsAreaStore &store = storeOf(app, developer);
    // The load takes the report and scope from the scan store, so it must not be asked for before
    // the saved scan is in.
    if (!started(app))
        return false;
    // This check may be made many times while a picture waits; only the first one past this line
    // asks for the load.
    if (!store.property(kAsked).isValid()) {
        // Set before load() and not after it: if the answer came at once, a later false would
        // overwrite the callback's true and the state would never settle.
        store.setProperty(kAsked, false);
        // The answer may come after the app and its store are gone; the guarded pointer is null by
        // then and the callback does nothing.
        QPointer<FindingsAreaStore> asked(&store);
        store.load(app.model.scan().report(), app.model.scan().scope(), [asked] {
            if (asked)
                asked->setProperty(kAsked, true);
        });
    }
    return store.property(kAsked).toBool();
}

// How a state's app begins: the saved scan asked for, unless the state does more; an engine that does not
// start when startFailure is set.
struct Start
{
    // A state that replaces this must still call loadSaved, since the settled checks here wait for
    // hasLoaded().
    std::function<void(FixtureApp &)> prepare = [](FixtureApp &app) {
        app.model.scan().loadSaved();
    };
    // The message the engine fails to start with; empty means it starts.
    std::optional<std::string> startFailure;
};

// Adds one state of a findings page. The list keeps the two functions and calls them later, so
// answers, checks and start are captured by value. Every build makes its own FixtureApp, so
// nothing carries over from one picture to the next.
void addFindings(RenderList &list, const Area &area, const QString &state, FixtureEngine::Answers answers,
                 PreviewFrame::Settled settled, Start start = {})
{
    // Copied out so the lambdas carry one bool and not the whole Area with its items.
    const bool developer = area.developer;
    list.add(
        area.view, state,
        [=](RenderContext &context) -> QWidget * {
            // The frame gets the app, what to do first, when it counts as settled, and how to
            // build the page, at 860 by 640. The second function below casts back to PreviewFrame,
            // which holds because this one returns nothing else.
            return new PreviewFrame(
                std::make_unique<FixtureApp>(context, answers, start.startFailure), start.prepare, settled,
                [developer](FixtureApp &app) -> QWidget * { return pageOf(app, developer); }, 860, 640);
        },
        [](QWidget *frame) { return static_cast<PreviewFrame *>(frame)->ready(); });
}

// Before any report: the engine that did not start, the first scan running with its phase and counters,
// and that scan failed. The pages show the views every page shares for these.
void addScanStates(RenderList &list, const Area &area)
{
    const FixtureEngine::Answers noReport { { "report", kNoReport } };
    Start stopped;
    stopped.startFailure = VerifiedTransport::damagedMessage();
    // started() cannot serve here, as it asks for a ready engine; this state waits for the stopped
    // one.
    addFindings(
        list, area, QStringLiteral("engine-stopped"), noReport,
        [](FixtureApp &app) {
            return app.model.engine().state().kind == EngineStore::State::Kind::Stopped && app.model.scan().hasLoaded();
        },
        stopped);

    Start scanning;
    // No answer to "scan" is given, and the progress is written straight into the store, so the
    // phase and counters are the same in each picture.
    scanning.prepare = [](FixtureApp &app) {
        app.model.scan().loadSaved();
        app.model.scan().scan();
        ProgressEvent walking;
        walking.phase = ProgressEvent::Phase::Walking;
        walking.directoriesRead = 48'112;
        walking.filesSeen = 302'877;
        walking.allocatedBytes = 41'200'000'000;
        app.model.scan().progress().setLatest(walking);
    };
    addFindings(
        list, area, QStringLiteral("scanning"), noReport,
        [](FixtureApp &app) { return started(app) && app.model.scan().job().is(ScanJob::Kind::scanning); }, scanning);

    // A copy of the answers without a report, with a failed scan added; the other states keep
    // using the original.
    FixtureEngine::Answers failed = noReport;
    failed["scan"] = R"({"schema_version":5,"command":"scan","status":"failed","exit_code":1,)"
                     R"("errors":[{"code":"scan_failed","message":"The folder /home/ana could not be opened: )"
                     R"(permission denied."}],"warnings":[]})";
    Start failing;
    failing.prepare = [](FixtureApp &app) {
        // The scan starts from the callback of loadSaved, once the saved scan has been looked for,
        // so its failure follows that load. The callback holds the app by reference and must not
        // outlive it.
        app.model.scan().loadSaved([&app] { app.model.scan().scan(); });
    };
    addFindings(
        list, area, QStringLiteral("failed"), failed,
        [](FixtureApp &app) { return started(app) && app.model.scan().job().is(ScanJob::Kind::failed); }, failing);
}

// Lists every state of one page. The full set of answers is the base; the other states with a
// report copy it and replace one entry, so they differ only in what they show.
void addArea(RenderList &list, const Area &area)
{
    const bool developer = area.developer;
    const FixtureEngine::Answers full { { "report", report() },
                                        { "findings", findings(area.items, area.safe) },
                                        { "breakdown", kBreakdown } };
    addFindings(list, area, QStringLiteral("findings"), full,
                [developer](FixtureApp &app) { return loadedOnce(app, developer); });

    FixtureEngine::Answers none = full;
    none["findings"] = findings({}, 0);
    addFindings(list, area, QStringLiteral("none"), none,
                [developer](FixtureApp &app) { return loadedOnce(app, developer); });

    // Settles on started alone: with no report there are no findings to load, so loadedOnce is not
    // used.
    addFindings(list, area, QStringLiteral("no-scan"), { { "report", kNoReport } }, started);
    addScanStates(list, area);

    // A clean of the ticked findings, still deleting, then finished with one item in use.
    for (const auto &[state, clean] :
         { std::pair { QStringLiteral("cleaning"), kCleaning }, std::pair { QStringLiteral("outcome"), kCleaned } }) {
        FixtureEngine::Answers answers = full;
        answers["clean"] = clean;
        // Taken from the state's name, so renaming "cleaning" above means changing it here as
        // well.
        const bool running = state == QStringLiteral("cleaning");
        // This check also drives the scene. As it is repeated, it first loads the findings, then
        // starts the clean, then waits for the wanted cleanup state.
        addFindings(list, area, state, answers, [=](FixtureApp &app) {
            FindingsAreaStore &store = storeOf(app, developer);
            if (!loadedOnce(app, developer))
                return false;
            // Once the cleanup carries this store's kind the clean is not asked for again, so
            // repeated checks start it a single time. canStart() holds it back until a clean is
            // possible.
            if (app.model.cleanup().kind() != store.kind() && app.model.cleanup().canStart())
                store.clean(store.snapshot());
            // The kind is compared as well, so a cleanup state that does not belong to this page
            // cannot settle the picture.
            const CleanupState &now = app.model.cleanup().state();
            return app.model.cleanup().kind() == store.kind() &&
                (running ? now.isRunning() : now.is == CleanupState::Case::finished);
        });
    }

    // Needs no engine or page: the words come from CleanConfirmation and the box is built and
    // returned unshown. There is no settled check either.
    list.add(area.view, QStringLiteral("confirm"), [=](RenderContext &) -> QWidget * {
        Finding kept;
        kept.title = developer ? "Cargo build output" : "Claude Code history";
        const CleanConfirmation words = CleanConfirmation::make(4, 4694498304, { kept });
        QMessageBox *box =
            ConfirmAlert::make(nullptr, QString::fromStdString(words.title), QString::fromStdString(words.message),
                               QString::fromStdString(words.action));
        // Set after make(), so this icon is the one the box ends up with.
        box->setIcon(QMessageBox::Critical);
        return box;
    });
}

// ---- the CLI and Agents page ------------------------------------------------------------------------

std::string install(const std::string &cli)
{
    // Only the command-line part varies. The agents are the same in every state and cover three
    // cases: all current, present with the skill missing, and not present with no paths.
    return head("install") + R"(,"results":{"cli":)" + cli +
        R"(,"agents":[)"
        R"({"name":"claude","present":true,"skill":"current","instructions":"current","paths":[{"display":"/home/ana/.claude/skills/sorvik/SKILL.md","lossy":false},{"display":"/home/ana/.claude/CLAUDE.md","lossy":false}]},)"
        R"({"name":"codex","present":true,"skill":"missing","instructions":"none","may_not_load":true,"paths":[{"display":"/home/ana/.codex/skills/sorvik/SKILL.md","lossy":false}]},)"
        R"({"name":"cursor","present":false,"paths":[]}]}})";
}

// Shows the page over a model whose install runs are answered here, in the process, from one
// prepared line.
class CLIFrame : public QWidget
{
public:
    CLIFrame(std::string answer, std::string appPath, bool answers, int width)
        : m_answer(std::move(answer))
    {
        resize(width, 1240);
        // Replaces the run of a process. It has to report through done exactly once, or not at all
        // while the page is to stay waiting.
        auto run = [this, answers](InstallProcess::Arguments arguments, InstallProcess::Done done) {
            // The arguments come from a function that may give none; the run is then reported as
            // skipped with no answer.
            if (!arguments())
                return done({ InstallProcess::Result::Outcome::skipped, {} });
            // Before the first answer the page waits: the run is held.
            if (!answers)
                return;
            // The answer is copied and not moved, as the model may run more than once, and done is
            // called before this function returns.
            done({ InstallProcess::Result::Outcome::answered, m_answer });
        };
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // m_answer and m_settings are set up before the constructor's body, so the model can
        // already run or read settings while it is being built.
        m_view = new CLIAndAgentsView(std::make_unique<CLIAndAgentsModel>(run, m_settings, std::move(appPath)), {});
        // The layout makes this frame the view's parent, and Qt deletes the view with it; m_view
        // only points to it.
        layout->addWidget(m_view);
    }

private:
    std::string m_answer;
    MemorySettingsStore m_settings;
    CLIAndAgentsView *m_view;
};

// Adds one state of the page from the command-line part of the answer. The defaults are the
// installed app, a run that answers, and the usual width.
void addCLI(RenderList &list, const QString &state, const std::string &cli,
            std::string appPath = "/usr/bin/disk-sorvik", bool answers = true, int width = 860)
{
    const std::string answer = install(cli);
    list.add(QStringLiteral("cliAgents"), state,
             [=](RenderContext &) -> QWidget * { return new CLIFrame(answer, appPath, answers, width); });
}

// The path is the same for every status. Extra fields go in before the closing brace and must
// begin with a comma: link("installed", kTarget) gives status, path and target in one object.
std::string link(const std::string &status, const std::string &extra = {})
{
    return R"({"status":")" + status + R"(","path":{"display":"/home/ana/.local/bin/sorvik","lossy":false})" + extra +
        "}";
}

// These two begin with a comma because they are appended by link(), alone or one after the other.
const std::string kTarget = R"(,"target":{"display":"/usr/libexec/disk-sorvik/sorvik","lossy":false})";
const std::string kProfile = R"(,"profile":{"path":{"display":"/home/ana/.bashrc","lossy":false},"state":"added"})";

} // namespace

void devdataRenders(RenderList &list)
{
    addArea(list, { QStringLiteral("devtools"), true, kDeveloper, 4871536384 + 1146093568 });
    addArea(list, { QStringLiteral("aiAgents"), false, kAgents, 230686720 });

    // The answer is held back, so the status passed here never reaches the page.
    addCLI(list, QStringLiteral("checking"), link("installed"), "/usr/bin/disk-sorvik", false);
    addCLI(list, QStringLiteral("off"), R"({"status":"not_installed"})");
    addCLI(list, QStringLiteral("ready"), link("installed", kTarget + kProfile));
    // The same answer as "ready" at 640 instead of 860 pixels; the two defaults are repeated only
    // to reach the width.
    addCLI(list, QStringLiteral("ready-narrow"), link("installed", kTarget + kProfile), "/usr/bin/disk-sorvik", true,
           640);
    addCLI(list, QStringLiteral("needs-path-line"), link("installed", kTarget + R"(,"on_path":false)"));
    // Written out in full because link() would put the command in the home folder, and here it is
    // in /usr/bin.
    addCLI(list, QStringLiteral("package-command"),
           R"({"status":"installed","path":{"display":"/usr/bin/sorvik","lossy":false},)"
           R"("target":{"display":"/usr/libexec/disk-sorvik/sorvik","lossy":false},"on_path":true})");
    addCLI(list, QStringLiteral("other-program"),
           link("installed_other", R"(,"target":{"display":"/opt/tools/sorvik-cli","lossy":false})"));
    addCLI(list, QStringLiteral("conflict"), link("conflict"));
    addCLI(list, QStringLiteral("broken"), link("broken"));
    // The answer equals that of "off"; only the app's own path differs, so any difference between
    // the two pictures comes from that path.
    addCLI(list, QStringLiteral("temporary-copy"), R"({"status":"not_installed"})",
           "/tmp/.mount_DiskSoXY/usr/bin/disk-sorvik");
}

} // namespace sorvik::render
