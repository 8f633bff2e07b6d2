/*
 * Builds the approval panel in a set of fixed states and adds each one to a render list. A Scene
 * pairs an invented request with the facts about who asks and an optional step that drives the
 * panel further; build turns it into a Fixture, which holds the model and a hand-driven clock, and
 * a window that owns the Fixture. The order inside build matters: arm the model, move the clock
 * past the arming delay, play the scene's step, then fit the window. Timed states are reached by
 * advancing the fixture clock, without waiting on a real timer.
 */
#include "tools/render-pages/cleaning/ApprovalPanelRenders.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelWindow.h"
#include "tools/render-pages/RenderList.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace sorvik::render {
namespace {

const QString kView = QStringLiteral("approval-panel");
using Tier = ApprovalRequest::Tier;
using Duration = Executor::Duration;

// Time for a fixture panel: it moves only when the render says so.
class FixtureTime final : public Executor
{
public:
    // Runs the task before returning, so the model sees posted work done at once and needs no
    // event loop.
    void post(Task task) override { task(); }
    TimerId postAfter(Duration delay, Task task) override
    {
        // The key is the due time, then an id that grows with each timer. So begin() is the next
        // timer due, and two timers due at the same moment run in the order they were posted.
        m_timers.emplace(std::pair(m_now + delay, ++m_next), std::move(task));
        return m_next;
    }
    void cancel(TimerId id) override
    {
        // The map is sorted by due time, so finding an id means walking all timers. An id that has
        // already run or been cancelled matches nothing and leaves the map as it is.
        std::erase_if(m_timers, [id](const auto &timer) { return timer.first.second == id; });
    }
    void advance(Duration by)
    {
        // The clock jumps to its new time before any task runs, so a timer posted by a due task
        // counts its delay from there. If that delay is zero, the new timer still runs within this
        // call.
        m_now += by;
        while (!m_timers.empty() && m_timers.begin()->first.first <= m_now) {
            // The task leaves the map before it runs, because it may itself post or cancel timers
            // and so change the map.
            Task due = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
            due();
        }
    }

private:
    std::map<std::pair<Duration, TimerId>, Task> m_timers;
    Duration m_now { 0 };
    TimerId m_next = 0;
};

// The panel's model and its time, owned by the window drawn.
struct Fixture : QObject
{
    Fixture(ApprovalRequest request, AskFacts facts)
        : model(
              std::move(request), std::move(facts), time, [](std::string_view) {}, [] {})
    { }

    // Declared before the model because members are constructed in this order and the model's
    // constructor is handed the clock. Destruction runs the other way, so the clock also outlives
    // the model.
    FixtureTime time;
    ConfirmPanelModel model;
};

std::string home(const std::string &relative)
{
    // Uses the home folder of whoever runs the tool. The relative path must not start with a
    // slash, since one is added here.
    return QDir::homePath().toStdString() + "/" + relative;
}

ApprovalRequest::Row row(const std::string &relative, Tier tier, const std::string &title, std::uint64_t bytes,
                         bool ticked, bool fixed = false)
{
    ApprovalRequest::Row r;
    r.path = home(relative);
    r.tier = tier;
    r.title = title;
    r.allocatedBytes = bytes;
    r.ticked = ticked;
    r.fixed = fixed;
    return r;
}

ApprovalRequest::Row explained(ApprovalRequest::Row r, std::string explanation, std::optional<std::string> after,
                               std::optional<std::string> note = std::nullopt)
{
    // Overwrites all three texts on its own copy of the row. Leaving out the note, or passing
    // nullopt for after, leaves that field empty.
    r.explanation = std::move(explanation);
    r.regenerates = std::move(after);
    r.note = std::move(note);
    return r;
}

std::vector<ApprovalRequest::Row> safeRows()
{
    // The two ticked rows add up to 1'240'000'000 + 684'000'000 = 1'924'000'000 bytes, the figure
    // the terminal-outcome scene reports as freed. Change one and the other has to follow.
    return { row(".cache/pip", Tier::safe, "pip cache", 1'240'000'000, true),
             row(".npm/_cacache", Tier::safe, "npm cache", 684'000'000, true),
             row(".cache/thumbnails", Tier::safe, "Thumbnails", 96'500'000, false) };
}

std::vector<ApprovalRequest::Row> reviewRows()
{
    return { explained(row("code/old-site/node_modules", Tier::review, "node_modules", 412'000'000, false),
                       "Packages of a project not touched for 14 months.", "npm install downloads them again."),
             explained(row(".cache/huggingface/hub", Tier::review, "Hugging Face models", 7'800'000'000, false),
                       "Downloaded models; some may be in use.", "They download again the next time they load.") };
}

std::vector<ApprovalRequest::Row> keepRows()
{
    return { explained(row("Documents/thesis-backup.zip", Tier::keep, "thesis-backup.zip", 2'100'000'000, false),
                       "A backup in your Documents.", std::nullopt, "Changed three days ago.") };
}

// The sections below the cleaning ones: your files, leftovers, the Trash, an app, and what to keep.
std::vector<ApprovalRequest::Row> laterTiers()
{
    // The .desktop row is the one row in these fixtures that is both ticked and fixed; the app's
    // data row below it is ticked but not fixed.
    std::vector<ApprovalRequest::Row> rows {
        row("Downloads/debian-12.iso", Tier::ownFile, "debian-12.iso", 658'000'000, true),
        row(".config/OldEditor", Tier::leftover, "OldEditor settings", 18'400'000, true),
        row(".local/share/Trash/files/draft.mov", Tier::trash, "draft.mov", 1'020'000'000, true),
        row(".local/share/applications/tool.desktop", Tier::app, "Tool", 92'000'000, true, true),
        row(".local/share/tool", Tier::app, "Tool data", 310'000'000, true),
    };
    for (auto &r : keepRows())
        rows.push_back(std::move(r));
    return rows;
}

std::vector<ApprovalRequest::Row> everyTier()
{
    // Gives eleven rows: three safe, two to review, then the six from laterTiers, which end with
    // the one to keep.
    std::vector<ApprovalRequest::Row> rows = safeRows();
    for (auto &r : reviewRows())
        rows.push_back(std::move(r));
    for (auto &r : laterTiers())
        rows.push_back(std::move(r));
    return rows;
}

std::vector<ApprovalRequest::Task> tasks()
{
    return {
        { "dns", "Flush the name cache", "Websites that moved still open at their old address.", { "network" }, false },
        { "icon-cache", "Rebuild the icon cache", "Apps show blank or wrong icons.", {}, true }
    };
}

std::vector<ApprovalRequest::Stays> stays()
{
    // The second path lies inside .cache/pip, which safeRows lists as ticked, so a request with
    // both shows a folder to delete and a part of it that stays.
    return { { home(".ssh"), ".ssh", "never deleted", 12'288 },
             { home(".cache/pip/http-v2"), "http-v2", "in use by a running pip", 38'000'000 } };
}

AskFacts terminal()
{
    return { { "Terminal", std::nullopt, "org.gnome.Terminal.desktop" }, {} };
}

AskFacts agent()
{
    return { { "Claude Code", "claude", std::nullopt }, {} };
}

struct Scene
{
    QString state;
    ApprovalRequest request;
    AskFacts facts;
    // Moves the fixture panel to the state drawn from asking.
    std::function<void(Fixture &)> play;
    // The buttons work from a second after the panel appears.
    bool armed = true;
};

QWidget *build(const Scene &scene)
{
    // A copy, because the scene is const and one flag per row is appended below. The flags follow
    // the order of the request's rows.
    AskFacts facts = scene.facts;
    // The fixture's files are the rows whose names have an extension.
    for (const auto &r : scene.request.rows)
        facts.rowIsFile.push_back(QFileInfo(QString::fromStdString(r.path)).suffix().size() > 0);
    // The window is built on the fixture's model, then becomes the fixture's parent. Qt deletes
    // children after the derived window's own destructor has finished, so the model is still there
    // while the window is torn down.
    auto *fixture = new Fixture(scene.request, facts);
    auto *window = new ConfirmPanelWindow(fixture->model);
    fixture->setParent(window);
    fixture->model.arm();
    // Moving by exactly the delay is enough, since advance also runs timers due at the new time.
    // Scenes with armed set to false skip this and show the panel as it first appears.
    if (scene.armed)
        fixture->time.advance(ConfirmPanelModel::kArmDelay);
    if (scene.play)
        scene.play(*fixture);
    // Comes last so that the window is fitted to the state the scene's step left behind, not to
    // the opening one.
    window->fit(nullptr);
    return window;
}

void approve(Fixture &f)
{
    // Leaves the model waiting for the engine. Scenes that need more then hand it an event or
    // advance the clock.
    f.model.deleteTicked();
}

} // namespace

void approvalPanelRenders(RenderList &list)
{
    const ApprovalRequest safe { "clean", safeRows(), {}, {} };
    const ApprovalRequest explainedRows { "clean",
                                          [] {
                                              // Built in a lambda called on the spot, so the
                                              // request can stay const although its rows are
                                              // joined from two lists.
                                              auto rows = reviewRows();
                                              for (auto &r : keepRows())
                                                  rows.push_back(std::move(r));
                                              return rows;
                                          }(),
                                          {},
                                          {} };
    const ApprovalRequest all { "clean", everyTier(), tasks(), stays() };
    const ApprovalRequest later { "clean", laterTiers(), {}, {} };
    const ApprovalRequest maintenance { "maintain", {}, tasks(), {} };
    const ApprovalRequest withStays { "clean", safeRows(), {}, stays() };
    const Scene scenes[] = {
        { "terminal-safe", safe, terminal(), {} },
        { "terminal-tiers", all, terminal(), {} },
        { "terminal-later-tiers", later, terminal(), {} },
        { "terminal-tasks", maintenance, terminal(), {} },
        { "terminal-stays", withStays, terminal(), {} },
        { "terminal-not-armed", safe, terminal(), {}, false },
        { "terminal-nothing-ticked", safe, terminal(),
          [](Fixture &f) {
              // Unticks the safe section, which takes the ticks off the pip and npm rows;
              // Thumbnails starts without one.
              f.model.setSection(ApprovalChoice::Section::safe, false);
          } },
        { "terminal-deleting", safe, terminal(), approve },
        { "terminal-outcome", safe, terminal(),
          [](Fixture &f) {
              approve(f);
              f.model.handle(ApprovalConnection::Event::of({ 1'924'000'000, 0, 0, false }));
          } },
        { "terminal-stopped", safe, terminal(),
          [](Fixture &f) {
              approve(f);
              f.model.handle(ApprovalConnection::Event::ended());
          } },
        { "terminal-silent-engine", safe, terminal(),
          [](Fixture &f) {
              approve(f);
              // No event is handed over after the approval; the clock alone carries the model to
              // its overdue state.
              f.time.advance(ConfirmPanelModel::kOverdueDelay);
          } },
        { "agent-review", explainedRows, agent(), {} },
        { "agent-tiers", all, agent(), {} },
        { "agent-later-tiers", later, agent(), {} },
        { "agent-tasks", maintenance, agent(), {} },
        { "agent-stays", withStays, agent(), {} },
        { "agent-deleting", all, agent(), approve },
        { "agent-running", maintenance, agent(), approve },
        { "agent-outcome", all, agent(),
          [](Fixture &f) {
              approve(f);
              f.model.handle(ApprovalConnection::Event::of({ 5'200'000'000, 2, 1, false }));
          } },
        { "agent-silent-engine", all, agent(),
          [](Fixture &f) {
              approve(f);
              f.time.advance(ConfirmPanelModel::kOverdueDelay);
          } },
        { "unknown-safe", safe, { Requester::unknown, {} }, {} },
    };
    // Each builder captures its own copy of the scene, so it does not depend on the local array,
    // which is gone once this function returns.
    for (const Scene &scene : scenes)
        list.add(kView, scene.state, [scene](RenderContext &) { return build(scene); });
}

} // namespace sorvik::render
