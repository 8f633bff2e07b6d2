/*
 * Runs a real approval server on a Unix socket in a temporary folder and talks to it through
 * scripted peers, clients, raw sockets, forked processes and the peer program. A connection that
 * opens with a valid ask is passed to the handler through an executor. Except in the peer program
 * test, that executor runs only when the test thread pumps it, so handlers and checks share one
 * thread and need no lock. The usual handler stores connections in the fixture, where a test can
 * answer and close them. Before checking that nothing was handed over, a test drains the executor,
 * since a handover could still be queued.
 */
#include "SorvikKit/approvals/ApprovalServer.h"
#include "SorvikKit/approvals/ApprovalChoice.h"
#include "shared/approvals/ApprovalClient.h"
#include "shared/approvals/ApprovalMessage.h"
#include "shared/core/SerialExecutor.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/approval-peer/ApprovalPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Three rows, of which only the first is ticked, and one task whose id holds a slash, so that
// answers also show the escaping. The text carries no message type; peer::messageLine is given
// "ask" separately where a test sends the line itself.
const char *const kAsk =
    R"({"command":"clean","rows":[)"
    R"({"path":"/h/.cache/a","tier":"safe","title":"A","allocated_bytes":100,"ticked":true,"fixed":false},)"
    R"({"path":"/h/b","tier":"keep","title":"B","allocated_bytes":200,"ticked":false,"fixed":false},)"
    R"({"path":"/h/.cache/c","tier":"safe","title":"C","allocated_bytes":300,"ticked":false,"fixed":false}],)"
    R"("tasks":[{"id":"dns/flush","title":"DNS","fixes":"F","interrupts":[],"restart":false}]})";

// Runs the "main thread" executor on the test thread until pred holds or the time is up.
template<typename Pred> bool pumpUntil(test::ManualExecutor &executor, Pred pred, std::chrono::milliseconds limit = 10s)
{
    // The steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeps only when nothing was queued; after running work it checks the condition again at
        // once.
        if (executor.runUntilIdle() == 0)
            std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A server made as a local in a test body is destroyed before these members, so the fixture
// pointer captured by keep() stays valid for as long as that server can use it.
struct Fixture : ::testing::Test
{
    test::TempDir dir;
    // Has to stay below dir, because members are initialised in order of declaration and this one
    // is built from it.
    std::string path = (dir / "sorvik-test.sock").string();
    test::ManualExecutor mainThread;
    std::vector<std::shared_ptr<ApprovalConnection>> handed;

    // Storing the shared pointer keeps the conversation open after the handler returns; without
    // that the test would have nothing left to reply on.
    ApprovalServer::Handler keep()
    {
        return [this](std::shared_ptr<ApprovalConnection> connection) {
            handed.push_back(std::move(connection));
        };
    }

    // Blocks the calling thread until the peer is finished, so it suits only conversations that
    // need no work from the main-thread executor meanwhile.
    static peer::Result runPeer(const std::string &socket, peer::Misbehaviour misbehaviour,
                                std::chrono::milliseconds wait = 5s)
    {
        peer::Script script;
        script.ask = kAsk;
        script.misbehaviour = misbehaviour;
        script.wait = wait;
        // Twice the 1 MiB line limit that the first-line test sets, so the oversized peer is sure
        // to pass it.
        script.oversizedBytes = 2 * 1024 * 1024;
        return peer::run(socket, script);
    }
};

using ApprovalServerTest = Fixture;

} // namespace

TEST_F(ApprovalServerTest, PeerAsksUserApprovesPeerReportsDone)
{
    ApprovalServer server(path, mainThread);
    ASSERT_TRUE(server.start(keep()));
    // lstat looks at the path itself and does not follow a symbolic link. The mode must give
    // access to the owner alone.
    struct stat st = {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    peer::Script script;
    script.ask = kAsk;
    script.done = { R"({"freed_bytes":400,"not_deleted":1})" };
    // The peer needs its own thread: it blocks until it is answered, while the answer comes from
    // this thread, which must be free to pump the executor.
    auto peerResult = std::async(std::launch::async, [&] { return peer::run(path, script); });

    ASSERT_TRUE(pumpUntil(mainThread, [&] { return handed.size() == 1; }));
    auto connection = handed.front();
    EXPECT_EQ(connection->peerPID(), ::getpid());
    EXPECT_EQ(connection->request().rows.size(), 3u);

    // The user ticks the third row as well; the first is ticked already, the task starts ticked.
    ApprovalChoice choice(connection->request());
    // Positions count from zero, so 2 is the third row and the answer lists rows 0 and 2.
    choice.toggleRow(2);
    std::vector<ApprovalConnection::Event> events;
    connection->watch(mainThread, [&](const ApprovalConnection::Event &event) {
        events.push_back(event);
        // Closing on the ended event finishes this side of the conversation too.
        if (event.kind == ApprovalConnection::Event::Kind::ended)
            connection->close();
    });
    connection->reply(choice.answer());

    ASSERT_TRUE(pumpUntil(mainThread, [&] { return events.size() == 2; }));
    // The peer's done line comes back as an outcome: 400 bytes freed, 1 item not deleted, and not
    // declined.
    EXPECT_EQ(events[0], ApprovalConnection::Event::of(ApprovalOutcome { 400, 1, 0, false }));
    EXPECT_EQ(events[1], ApprovalConnection::Event::ended());

    const peer::Result result = peerResult.get();
    EXPECT_TRUE(result.connected);
    // The peer hands back the line without its final newline, which choice.answer() does include.
    EXPECT_EQ(result.answer,
              "{\"delete\":true,\"rows\":[0,2],\"tasks\":[\"dns\\/flush\"],\"type\":\"answer\",\"v\":1}");
    EXPECT_TRUE(result.ended);

    server.stop();
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(ApprovalServer::isListening(path));
    // A second stop must be accepted quietly.
    server.stop();
}

TEST_F(ApprovalServerTest, RefusesALivePathAndReplacesAStaleOne)
{
    ApprovalServer first(path, mainThread);
    ASSERT_TRUE(first.start(keep()));
    struct stat before = {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    ApprovalServer second(path, mainThread);
    // Both a second server on the same path and a second start of the running one are refused.
    EXPECT_FALSE(second.start(keep()));
    EXPECT_FALSE(first.start(keep()));
    struct stat after = {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // An unchanged inode shows that neither refused start removed the file and made a new one in
    // its place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(ApprovalServer::isListening(path));
    first.stop();

    // A socket file that nobody answers on is left over from an earlier run.
    const std::string stale = (dir / "stale.sock").string();
    {
        // Binding creates the file, and closing the descriptor does not remove it. As this socket
        // never listens, the path exists while connecting to it fails.
        UnixSocket orphan = UnixSocket::stream();
        const auto addr = UnixSocket::address(stale);
        ASSERT_EQ(::bind(orphan.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr), 0);
    }
    ASSERT_FALSE(ApprovalServer::isListening(stale));
    ApprovalServer third(stale, mainThread);
    EXPECT_TRUE(third.start(keep()));
    EXPECT_TRUE(ApprovalServer::isListening(stale));
}

TEST_F(ApprovalServerTest, PathLengthLimit)
{
    // Pads a folder name so that the socket path has exactly the wanted length.
    const auto pathOfLength = [&](std::size_t length) {
        const std::string base = dir.path().string() + "/";
        const std::string name = "s.sock";
        // The folder in base already ends in a slash, so the 1 stands for the slash after the
        // padding. With a base of 20 bytes and a wanted length of 107, pad is 80: 20 + 80 + 1 + 6
        // = 107. The wanted length must exceed the fixed parts, or the unsigned subtraction wraps.
        const std::size_t pad = length - base.size() - name.size() - 1;
        return dir.mkdir(std::string(pad, 'd')).string() + "/" + name;
    };
    const std::string longest = pathOfLength(UnixSocket::kMaxPathBytes);
    // A Linux socket address has 108 bytes for the path, one of which goes to the terminating
    // null.
    ASSERT_EQ(longest.size(), 107u);
    ApprovalServer fits(longest, mainThread);
    EXPECT_TRUE(fits.start(keep()));

    // One byte more leaves no room for the null, so the start must fail and leave no file behind.
    const std::string tooLong = pathOfLength(108);
    ApprovalServer refused(tooLong, mainThread);
    EXPECT_FALSE(refused.start(keep()));
    EXPECT_FALSE(std::filesystem::exists(tooLong));
}

TEST_F(ApprovalServerTest, StopRemovesOnlyItsOwnSocketFile)
{
    ApprovalServer server(path, mainThread);
    ASSERT_TRUE(server.start(keep()));
    // Another instance has since replaced the file with its own.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // This start succeeds because the path is free again, although the first server is still
    // running on its unlinked socket.
    ApprovalServer newer(path, mainThread);
    ASSERT_TRUE(newer.start(keep()));

    // From here on the path belongs to the newer server, so stopping the older one must neither
    // remove the file nor disturb its listener.
    server.stop();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(ApprovalServer::isListening(path));
    newer.stop();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ApprovalServerTest, KeepsAcceptingAfterRunningOutOfDescriptors)
{
    ApprovalServer server(path, mainThread);
    ASSERT_TRUE(server.start(keep()));
    const auto addr = UnixSocket::address(path);
    const std::string ask = peer::messageLine(kAsk, "ask");
    // Both client sockets are made before the limit drops, since creating one takes a descriptor
    // and connecting an existing one does not.
    UnixSocket first = UnixSocket::stream();
    UnixSocket second = UnixSocket::stream();
    ASSERT_TRUE(first.isValid() && second.isValid());

    // No descriptor left to take: an accept fails with EMFILE until the limit is back.
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free number, which is then released again; it marks where the next
    // descriptor would go.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    // The limit is one above the highest number allowed. If the lowest free number is 12, the
    // limit 12 permits 0 to 11, all of them taken, so nothing new can be opened. The server runs
    // in this process and is bound by it too.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The kernel queues the connection and buffers the line before any accept, so this works under
    // the tight limit. The result is only asserted once the limit is restored, because a failing
    // ASSERT returns at once and would leave the limit in force for later tests.
    const bool firstSent =
        ::connect(first.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr) == 0 && first.sendAll(ask);
    // Gives the server time to run into the failing accept while the limit is tight.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(firstSent);

    ASSERT_EQ(::connect(second.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr), 0);
    ASSERT_TRUE(second.sendAll(ask));
    // Two handovers mean that the server went on accepting and that the connection queued during
    // the shortage was not lost.
    EXPECT_TRUE(pumpUntil(mainThread, [&] { return handed.size() == 2; }));
    server.stop();
}

// The app quits while a panel still reads its engine's reports: stopping the server ends that connection
// and waits for its reader, which has posted its last event by then and posts nothing after.
TEST_F(ApprovalServerTest, StopEndsWatchedConnectionsAndWaitsForTheirReaders)
{
    ApprovalServer server(path, mainThread);
    std::vector<ApprovalConnection::Event> events;
    bool watched = false;
    // The handler keeps no reference of its own, so it is not the test that holds the connection
    // open until the stop.
    ASSERT_TRUE(server.start([&](std::shared_ptr<ApprovalConnection> connection) {
        connection->watch(mainThread, [&](const ApprovalConnection::Event &event) { events.push_back(event); });
        watched = true;
    }));
    auto engine = ApprovalClient::connect(path);
    ASSERT_TRUE(engine && engine->send(peer::messageLine(kAsk, "ask")));
    ASSERT_TRUE(pumpUntil(mainThread, [&] { return watched; }));

    server.stop();
    EXPECT_TRUE(engine->waitForEnd(std::chrono::steady_clock::now() + 10s));
    // One pass without waiting is enough: the reader posted its last event before stop() returned,
    // so it is already queued.
    mainThread.runUntilIdle();
    EXPECT_EQ(events, std::vector<ApprovalConnection::Event> { ApprovalConnection::Event::ended() });
}

// start() and stop() may come from different threads: a stop that arrives while the server starts, or
// before, leaves it stopped, never listening.
TEST_F(ApprovalServerTest, StopFromAnotherThreadDuringStartIsNeverLost)
{
    // Thread timing differs from round to round, so many rounds let the stop land before, during
    // and after the start.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ApprovalServer server(path, mainThread);
        std::thread starter([&] { server.start(keep()); });
        server.stop();
        // The start has to be over before the checks; otherwise a server that came up late would
        // go unnoticed.
        starter.join();
        EXPECT_FALSE(server.isRunning());
        EXPECT_FALSE(std::filesystem::exists(path));
        // One failure is enough; the remaining rounds would only repeat it.
        if (server.isRunning())
            break;
    }
}

TEST_F(ApprovalServerTest, FirstLineGate)
{
    ApprovalServer::Options options;
    // Kept short because the silent peer has to sit through all of it, and well below the 5
    // seconds a peer waits, so the end it sees comes from the server.
    options.firstLineTimeout = 300ms;
    options.lineLimit = 1024 * 1024;
    ApprovalServer server(path, mainThread, options);
    ASSERT_TRUE(server.start(keep()));

    for (const auto misbehaviour : { peer::Misbehaviour::doneFirst, peer::Misbehaviour::version2,
                                     peer::Misbehaviour::silent, peer::Misbehaviour::oversized }) {
        const auto start = std::chrono::steady_clock::now();
        const peer::Result result = runPeer(path, misbehaviour);
        EXPECT_TRUE(result.connected);
        EXPECT_FALSE(result.answer);
        EXPECT_TRUE(result.ended) << static_cast<int>(misbehaviour);
        // Only silence is measured against the timeout: hanging up sooner would cut off an engine
        // that is merely slow.
        if (misbehaviour == peer::Misbehaviour::silent) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        }
    }
    mainThread.runUntilIdle();
    EXPECT_TRUE(handed.empty());
}

TEST_F(ApprovalServerTest, ClosesConnectionsBeyondTheWaitingLimit)
{
    ApprovalServer::Options options;
    options.maxWaiting = 2;
    ApprovalServer server(path, mainThread, options);
    ASSERT_TRUE(server.start(keep()));

    // Accepted in order: the first two wait for their first line, the third is turned away at once.
    auto first = ApprovalClient::connect(path);
    auto second = ApprovalClient::connect(path);
    auto third = ApprovalClient::connect(path);
    ASSERT_TRUE(first && second && third);
    // A short bounded wait for the cases where no hang-up is expected; false means that the
    // connection was still open after 100 ms.
    const auto soon = [] {
        return std::chrono::steady_clock::now() + 100ms;
    };
    EXPECT_TRUE(third->waitForEnd(std::chrono::steady_clock::now() + 5s));
    EXPECT_FALSE(first->waitForEnd(soon()));

    // A waiting connection that asks is handed over and frees its place.
    ASSERT_TRUE(first->send(peer::messageLine(kAsk, "ask")));
    ASSERT_TRUE(pumpUntil(mainThread, [&] { return handed.size() == 1; }));
    // The first connection no longer counts as waiting, so this one joins the second and fills the
    // limit of 2 without being turned away.
    auto fourth = ApprovalClient::connect(path);
    ASSERT_TRUE(fourth);
    EXPECT_FALSE(fourth->waitForEnd(soon()));

    // Stopping releases the ones still waiting.
    server.stop();
    EXPECT_TRUE(second->waitForEnd(std::chrono::steady_clock::now() + 5s));
    EXPECT_TRUE(fourth->waitForEnd(std::chrono::steady_clock::now() + 5s));
}

static std::size_t residentBytes()
{
    // The first two fields of statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size.
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Engines that each send a line past the limit: every waiting place holds the most a line may take at
// once, and all of it is given back when they are gone.
TEST_F(ApprovalServerTest, MemoryOfLongLinesIsGivenBackWhenConnectionsEnd)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps freed memory in quarantine and ignores the C library's settings, so
    // what this checks of the C library's allocator cannot be seen in that build.
    GTEST_SKIP() << "the address sanitizer replaces the allocator whose giving back is checked here";
#endif
    ApprovalServer::Options options;
    options.lineLimit = 8 * 1024 * 1024;
    ApprovalServer server(path, mainThread, options);
    ASSERT_TRUE(server.start(keep()));
    // 9 MiB without a newline against a limit of 8 MiB, so the line cannot end before it is too
    // long.
    const std::string tooLong(options.lineLimit + 1024 * 1024, 'x');
    // Measured after the long string is built and the server is running, so neither counts as
    // growth.
    const std::size_t before = residentBytes();
    std::vector<std::thread> engines;
    // One engine for each waiting place, so that all places are filled and none is turned away for
    // want of one.
    for (std::size_t i = 0; i < options.maxWaiting; ++i)
        engines.emplace_back([&] {
            const UnixSocket socket = UnixSocket::connectTo(path);
            // Sending must fail, because the server hangs up before it has taken the whole line;
            // the read of 0 then confirms the end of the stream.
            EXPECT_FALSE(socket.sendAll(tooLong));
            char byte = 0;
            EXPECT_EQ(::read(socket.fd(), &byte, 1), 0);
        });
    for (auto &engine : engines)
        engine.join();
    const std::size_t after = residentBytes();
    RecordProperty("resident_before", std::to_string(before));
    RecordProperty("resident_after", std::to_string(after));
    // The slack of 32 MiB equals four lines at the limit, which leaves room for ordinary growth
    // but not for the buffers of many connections.
    EXPECT_LT(after, before + 32 * 1024 * 1024) << before << " bytes before, " << after << " after";
    mainThread.runUntilIdle();
    EXPECT_TRUE(handed.empty());
}

// The largest real ask: `sorvik clean` with as many paths as the kernel passes on a command line (6 MiB
// of arguments and their pointers), each as long as the shortest paths of a real system are on average.
TEST(ApprovalLineLimit, HoldsTheAskOfTheLongestCommandLine)
{
    ApprovalRequest request;
    request.command = "clean";
    std::size_t arguments = 0;
    for (int i = 0;; ++i) {
        const std::string name = "file-" + std::to_string(i);
        const std::string path = "/home/ana/Projects/shop/node_modules/.cache/" + name;
        // Each argument costs its text, a terminating null and a pointer. The first path has 50
        // characters, so with 8-byte pointers it counts 50 + 1 + 8 = 59 bytes.
        arguments += path.size() + 1 + sizeof(char *);
        // Checked before the row is added, so the path that would go over the total is left out.
        if (arguments > 6 * 1024 * 1024)
            break;
        request.rows.push_back({ path, ApprovalRequest::Tier::review, name, "pip-cache", std::nullopt, std::nullopt,
                                 std::nullopt, 1'234'567'890, true, false });
    }
    EXPECT_LE(ApprovalMessage::askLine(request).size(), ApprovalConnection::kLineLimit);
}

TEST_F(ApprovalServerTest, TwoPeersAtOnceEachGetTheirOwnConnection)
{
    ApprovalServer server(path, mainThread);
    ASSERT_TRUE(server.start(keep()));
    auto a = ApprovalClient::connect(path);
    auto b = ApprovalClient::connect(path);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->send(peer::messageLine(R"({"command":"first"})", "ask")));
    ASSERT_TRUE(b->send(peer::messageLine(R"({"command":"second"})", "ask")));
    ASSERT_TRUE(pumpUntil(mainThread, [&] { return handed.size() == 2; }));

    for (const auto &connection : handed) {
        connection->reply(ApprovalMessage::answer(std::nullopt, {}));
        // Closing right after the reply must not lose it: each client below still reads its answer
        // first and then sees the end.
        connection->close();
    }
    // A set, because either peer may be handed over first.
    std::set<std::string> commands { handed[0]->request().command, handed[1]->request().command };
    EXPECT_EQ(commands, (std::set<std::string> { "first", "second" }));
    // Each answer went to its own peer.
    for (auto *client : { &*a, &*b }) {
        const auto answer = client->readAnswer(std::chrono::steady_clock::now() + 5s);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->approved);
        EXPECT_TRUE(client->waitForEnd(std::chrono::steady_clock::now() + 5s));
    }
}

TEST_F(ApprovalServerTest, RefusesAPeerOfAnotherUser)
{
    // Only root can switch the child process to another user id.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    constexpr uid_t kNobody = 65534;
    // Let the other user reach the socket, so the refusal is the server's own check, not the file mode.
    ::chmod(dir.path().c_str(), 0755);
    ApprovalServer server(path, mainThread);
    // The socket file exists only once the server has started, and with mode 0600, so it can be
    // opened to others only after this.
    ASSERT_TRUE(server.start(keep()));
    ::chmod(path.c_str(), 0666);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so no destructor or test code inherited from
    // the parent runs in it, such as the server's removal of the socket file.
    if (child == 0) {
        // Should the server keep us, give up instead of hanging the test.
        ::alarm(10);
        // The group has to change first, since a process that has given up root may no longer
        // change it. The exit codes 10, 11 and 12 tell the parent which step failed.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(10);
        UnixSocket socket = UnixSocket::connectTo(path);
        if (!socket.isValid())
            ::_exit(11);
        socket.sendAll(peer::messageLine(kAsk, "ask"));
        // The server hangs up without an answer.
        char byte;
        ::_exit(::read(socket.fd(), &byte, 1) <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    mainThread.runUntilIdle();
    EXPECT_TRUE(handed.empty());
}

TEST_F(ApprovalServerTest, ClientRefusesAListenerOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user";
    // The other user has to create its socket file in the folder, so the folder is opened for
    // writing as well.
    constexpr uid_t kNobody = 65534;
    ::chmod(dir.path().c_str(), 0777);
    // The pipe tells the parent when the child is listening; without it the parent could try to
    // connect before the socket exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(10);
        UnixSocket listener = UnixSocket::stream();
        const auto addr = UnixSocket::address(path);
        if (::bind(listener.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr) != 0 ||
            ::listen(listener.fd(), 1) != 0)
            ::_exit(11);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(12);
        // Listen until the parent is done with us.
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child gives up early this read returns
    // 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The listener can be reached, so the refusal that follows is about who owns it and not about
    // a failed connection.
    EXPECT_TRUE(ApprovalServer::isListening(path));
    EXPECT_FALSE(ApprovalClient::connect(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
}

TEST_F(ApprovalServerTest, PeerProgram)
{
    // The test thread is busy reading the program's output and cannot pump an executor, so the
    // handler gets a real thread. It is declared before the server and therefore outlives it.
    SerialExecutor appThread("test-app");
    ApprovalServer::Options options;
    options.firstLineTimeout = 200ms;
    ApprovalServer server(path, appThread, options);
    ASSERT_TRUE(server.start([&](std::shared_ptr<ApprovalConnection> connection) {
        // The callback holds a weak pointer so that it does not keep its own connection alive; if
        // the connection is already gone, there is nothing left to close.
        std::weak_ptr<ApprovalConnection> weak = connection;
        connection->watch(appThread, [weak](const ApprovalConnection::Event &event) {
            if (auto c = weak.lock(); c && event.kind == ApprovalConnection::Event::Kind::ended)
                c->close();
        });
        connection->reply(ApprovalChoice(connection->request()).answer());
    }));
    const auto askFile = dir.write("ask.json", kAsk);
    // The handler answers without changing a tick, so the answer holds the one row that arrived
    // ticked and the task.
    const std::string answer =
        "{\"delete\":true,\"rows\":[0],\"tasks\":[\"dns\\/flush\"],\"type\":\"answer\",\"v\":1}\n";
    // Misbehaving peers are hung up on without an answer and print only the end; asking twice
    // prints two full conversations.
    const struct
    {
        std::string options;
        std::string printed;
    } cases[] = {
        { "--done '{\"freed_bytes\":100}'", answer + "ended\n" },
        { "--twice", answer + "ended\n" + answer + "ended\n" },
        { "--misbehave done-first", "ended\n" },
        { "--misbehave v2", "ended\n" },
        { "--misbehave silent", "ended\n" },
        { "--misbehave oversized", "ended\n" },
    };
    for (const auto &c : cases) {
        // popen passes this line to a shell, which is why the JSON option above is wrapped in
        // single quotes.
        const std::string command = test::TestPaths::approvalPeer().string() + " --socket " + path + " --ask " +
            askFile.string() + " --wait 10 " + c.options;
        FILE *out = ::popen(command.c_str(), "r");
        ASSERT_TRUE(out);
        std::string printed;
        char chunk[256];
        // fread returns 0 at the end of the output, which ends the loop; pclose then waits for the
        // program and gives its exit status.
        while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, out))
            printed.append(chunk, n);
        EXPECT_EQ(::pclose(out), 0) << c.options;
        EXPECT_EQ(printed, c.printed) << c.options;
    }
}
