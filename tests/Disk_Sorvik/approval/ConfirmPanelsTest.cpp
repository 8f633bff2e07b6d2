// The approval queue against engines played over the real socket: one panel at a time in arrival order,
// answers and reports routed by connection, engines that give up, and the socket's own rules.

#include "tests/Disk_Sorvik/approval/ConfirmFixture.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelWindow.h"
#include "Disk_Sorvik/approval/ConfirmPanels.h"
#include "shared/approvals/ApprovalClient.h"
#include "shared/settings/MemorySettingsStore.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace sorvik;
using namespace sorvik::test;
using namespace std::chrono_literals;
using Kind = ConfirmPanelModel::Phase::Kind;

namespace {

// A deadline on the real clock, for calls that wait on sockets and threads; the ManualExecutor's
// time does not move those. It only bounds a failure, as a call returns as soon as its event
// comes.
std::chrono::steady_clock::time_point soon()
{
    return std::chrono::steady_clock::now() + 10s;
}

// An engine at the other end: connects and asks at once.
ApprovalClient ask(const std::string &socket, const std::string &title)
{
    // The queue must already be listening, so tests call start() first. Both rows are sent ticked,
    // 1,000 and 2,000 bytes, which leaves a test something to untick.
    auto client = ApprovalClient::connect(socket);
    EXPECT_TRUE(client) << "nothing listens on " << socket;
    EXPECT_TRUE(
        client->ask(request({ row(title, Tier::safe, 1'000, true), row(title + "-2", Tier::safe, 2'000, true) })));
    return std::move(*client);
}

// A queue listening on a socket in a temporary folder, with one hand-driven executor in both
// executor places of its services. Engines are real clients in this same process, and what their
// connections post runs only when a test drives the executor.
struct Queue : ::testing::Test
{
    // Members are built before this body, so panels exists before the QApplication does. That
    // works only as long as constructing the queue makes no widget; panels appear after start().
    Queue() { ensureQtApplication<QApplication>(); }

    ConfirmPanels::Services services()
    {
        return { executor, executor,
                 [this](pid_t peer, const ApprovalRequest &asked) {
                     // Records whom the queue asked about, then derives a name from the first row
                     // so that each panel can be told from the others. at(0) throws on a request
                     // without rows, so every engine here sends at least one.
                     askers.push_back(peer);
                     return AskFacts { Requester { "Asker of " + asked.rows.at(0).title, std::nullopt, std::nullopt },
                                       AskFacts::rowKinds(asked) };
                 },
                 [this] {
                     return std::optional<std::string>(socket);
                 } };
    }

    // The title of the first row of the shown request; empty when no panel shows.
    std::string shown() const
    {
        const ConfirmPanelModel *model = panels.currentModel();
        return model ? model->choice().request().rows.at(0).title : std::string();
    }
    bool waitForShown(const std::string &title)
    {
        // The title is compared first because currentPanel() may be used only while a panel is up.
        // An empty title would match having no panel, so callers pass a real one.
        return waitUntil(executor, [&] { return shown() == title && panels.currentPanel()->isVisible(); });
    }
    void arm() { executor.advance(ConfirmPanelModel::kArmDelay); }
    // Waits until a reading thread has handed the main thread something, then runs it.
    bool runPosted()
    {
        // The reading thread works in real time, so this spins until a task is queued or the
        // deadline passes. The result is false when nothing arrived.
        const auto end = soon();
        while (executor.queuedTasks() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        return executor.runUntilIdle() > 0;
    }

    // panels comes last because its services capture this and use the members above; it is
    // therefore destroyed first, before the executor and the folder holding the socket.
    TempDir dir;
    std::string socket = (dir / "approvals.sock").string();
    ManualExecutor executor;
    std::vector<pid_t> askers;
    ConfirmPanels panels { services() };
};

} // namespace

TEST_F(Queue, AskAnswerReportClose)
{
    std::vector<bool> busy;
    QObject::connect(&panels, &ConfirmPanels::busyChanged, [&] { busy.push_back(panels.isBusy()); });
    int deletionsEnded = 0;
    QObject::connect(&panels, &ConfirmPanels::deletionEnded, [&] { ++deletionsEnded; });
    panels.start();
    ApprovalClient engine = ask(socket, "pip");
    ASSERT_TRUE(waitForShown("pip"));
    EXPECT_EQ(askers, std::vector<pid_t>({ ::getpid() })) << "the asker is named from the socket's peer";
    EXPECT_EQ(panels.currentModel()->requester().name, "Asker of pip");

    arm();
    // Unticks the second row, so the answer carries only index 0. Indices follow the order of the
    // rows in the request.
    panels.currentModel()->toggleRow(1);
    panels.currentModel()->deleteTicked();
    EXPECT_EQ(engine.readAnswer(soon()), (ApprovalAnswer { true, { 0 }, {} }));

    // Reports 1,000 bytes freed and one item left behind. This report is what ends the deletion;
    // the panel stays up with its message until the close delay has passed.
    ASSERT_TRUE(engine.done({ 1'000, 1, 0, false }));
    ASSERT_TRUE(waitUntil(executor, [&] { return panels.currentModel()->phase().kind == Kind::finished; }));
    EXPECT_EQ(panels.currentModel()->phase().message, "Freed 1 KB. 1 item stayed; the result says why.");
    EXPECT_EQ(deletionsEnded, 1) << "the app's scope is measured again";

    executor.advance(ConfirmPanelModel::kCloseDelay);
    EXPECT_EQ(panels.currentModel(), nullptr);
    EXPECT_TRUE(engine.waitForEnd(soon())) << "closing the panel ends the conversation";
    // Exactly one change each way: busy when the panel came up and free once it closed, with
    // nothing in between for the answer or the report.
    EXPECT_EQ(busy, std::vector<bool>({ true, false }));
}

TEST_F(Queue, SecondAskWaitsForTheFirstPanel)
{
    int deletionsEnded = 0;
    QObject::connect(&panels, &ConfirmPanels::deletionEnded, [&] { ++deletionsEnded; });
    panels.start();
    ApprovalClient first = ask(socket, "first");
    ASSERT_TRUE(waitForShown("first"));
    ApprovalClient second = ask(socket, "second");
    // The second request must be in the queue before the test goes on; otherwise the checks below
    // could pass just because it had not arrived.
    ASSERT_TRUE(waitUntil(executor, [&] { return panels.waitingCount() == 1; }));
    // A report from an engine whose panel is not shown yet changes nothing.
    ASSERT_TRUE(second.done({ 5, 0, 0, true }));
    // Makes sure the report has really been handled; without it, "nothing changed" would also hold
    // for a report still on its way.
    ASSERT_TRUE(runPosted());
    EXPECT_EQ(shown(), "first");
    EXPECT_EQ(panels.waitingCount(), 1u);

    arm();
    panels.currentModel()->decline();
    EXPECT_EQ(first.readAnswer(soon()), (ApprovalAnswer { false, {}, {} }));
    EXPECT_TRUE(first.waitForEnd(soon()));
    ASSERT_TRUE(waitForShown("second"));
    EXPECT_EQ(panels.currentModel()->requester().name, "Asker of second");
    EXPECT_FALSE(panels.currentModel()->isArmed()) << "a fresh panel is armed anew";
    EXPECT_EQ(deletionsEnded, 0) << "a declined request and a report from a waiting engine deleted nothing";
}

TEST_F(Queue, EnginesThatGiveUp)
{
    panels.start();
    ApprovalClient shownEngine = ask(socket, "shown");
    ASSERT_TRUE(waitForShown("shown"));
    ApprovalClient quitter = ask(socket, "quitter");
    ApprovalClient patient = ask(socket, "patient");
    // Both must be waiting before one leaves, so that a count of one means the quitter was dropped
    // and not that the patient one is late.
    ASSERT_TRUE(waitUntil(executor, [&] { return panels.waitingCount() == 2; }));

    quitter.finish();
    ASSERT_TRUE(waitUntil(executor, [&] { return panels.waitingCount() == 1; })) << "dropped from the queue";

    shownEngine.finish();
    ASSERT_TRUE(waitForShown("patient")) << "an engine gone mid-panel closes it; the next one shows";
    // Passing from one panel to the next does not free the queue; that happens only when the last
    // engine has gone.
    EXPECT_TRUE(panels.isBusy());

    patient.finish();
    ASSERT_TRUE(waitUntil(executor, [&] { return !panels.isBusy(); }));
}

TEST_F(Queue, TooManyWaitingAreTurnedAway)
{
    panels.start();
    std::vector<ApprovalClient> engines;
    engines.push_back(ask(socket, "shown"));
    ASSERT_TRUE(waitForShown("shown"));
    // Waits for each engine in turn so the queue is exactly full. The shown panel does not count
    // towards the limit.
    for (std::size_t i = 0; i < ConfirmPanels::kMaxWaiting; ++i) {
        engines.push_back(ask(socket, "waiting-" + std::to_string(i)));
        ASSERT_TRUE(waitUntil(executor, [&] { return panels.waitingCount() == i + 1; }));
    }
    ApprovalClient extra = ask(socket, "extra");
    // A deadline of now turns waitForEnd() into a quick poll. Blocking in it would keep the
    // executor from running the task that turns the extra engine away.
    EXPECT_TRUE(waitUntil(executor, [&] { return extra.waitForEnd(std::chrono::steady_clock::now()); }));
    EXPECT_EQ(panels.waitingCount(), ConfirmPanels::kMaxWaiting);
}

TEST_F(Queue, SocketOpensOnceUnlessSnapshotting)
{
    panels.startUnlessSnapshotting(MemorySettingsStore({ { "DiskSorvikSnapshotArea", std::string("overview") } }));
    EXPECT_FALSE(panels.isListening());
    EXPECT_FALSE(ApprovalServer::isListening(socket));

    panels.startUnlessSnapshotting(MemorySettingsStore({ { "DiskSorvikSnapshotArea", true } }));
    EXPECT_TRUE(panels.isListening()) << "only a text keeps the socket closed";
    // A second start on a queue that already listens leaves the socket open.
    panels.start();
    EXPECT_TRUE(ApprovalServer::isListening(socket));

    panels.stop();
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(Queue, FailedStartTriesAgainLater)
{
    // Takes the same path first, so the queue's start fails. The failure must not stick: once this
    // server is destroyed, the same call succeeds.
    auto other = std::make_unique<ApprovalServer>(socket, executor);
    ASSERT_TRUE(other->start([](std::shared_ptr<ApprovalConnection>) {}));
    panels.start();
    EXPECT_FALSE(panels.isListening()) << "another app listens there";
    other.reset();
    panels.start();
    EXPECT_TRUE(panels.isListening());
}

TEST_F(Queue, PanelsGoneEveryEngineHearsTheEnd)
{
    // A second queue on the same path, which works because the fixture's own one is not started in
    // this test. It is on the heap so that it can be destroyed while one engine is shown and
    // another waits.
    auto owned = std::make_unique<ConfirmPanels>(services());
    owned->start();
    ApprovalClient shownEngine = ask(socket, "shown");
    ASSERT_TRUE(waitUntil(executor, [&] { return owned->currentModel() != nullptr; }));
    ApprovalClient waiting = ask(socket, "waiting");
    ASSERT_TRUE(waitUntil(executor, [&] { return owned->waitingCount() == 1; }));
    owned.reset();
    EXPECT_TRUE(shownEngine.waitForEnd(soon()));
    EXPECT_TRUE(waiting.waitForEnd(soon()));
    executor.runUntilIdle(); // what the reading threads still post is dropped, not run on a gone queue
}
