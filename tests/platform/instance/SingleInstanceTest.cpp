/*
 * Exercises the claim that makes one process per folder the app, and the one-line JSON message by
 * which later launches hand over their links. Peers run as child processes, other clients write
 * raw bytes to the socket, and the instance under test serves them from this process, so waits for
 * an answer must keep the event loop turning. The fixture collects the links and reopen requests
 * that the instance reports, and the tests compare them. The last test checks which folder is
 * chosen for the socket and with what mode.
 */
#include "platform/instance/SingleInstance.h"
#include "platform/instance/AppMessage.h"
#include "platform/instance/AppSocket.h"
#include "platform/instance/RunningApp.h"
#include "shared/ipc/UnixSocket.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;
using namespace sorvik::platform;
using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    SingleInstanceTest()
    {
        test::ensureCoreApplication();
        ::chmod(dir.path().c_str(), 0700);
    }

    // Starts the peer program and waits for it to end while this instance keeps serving.
    int launch(const QStringList &urls)
    {
        QProcess peer;
        peer.start(QString::fromStdString(test::TestPaths::instancePeer().string()), QStringList { folder() } + urls);
        // The instance answers the peer from this same event loop; a blocking wait for the process
        // would leave the peer without its answer.
        EXPECT_TRUE(test::runEventsUntil([&] { return peer.state() == QProcess::NotRunning; }));
        // A crash gives -1, which none of the peer's own exit codes (0, 1, 2, 3, 64) can be
        // mistaken for.
        return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    }

    // A peer that stays the first instance for holdMs, once it said so.
    std::unique_ptr<QProcess> startFirst(int holdMs)
    {
        auto peer = std::make_unique<QProcess>();
        peer->start(QString::fromStdString(test::TestPaths::instancePeer().string()),
                    { folder(), "--hold-ms", QString::number(holdMs) });
        // The line "first" means the peer holds its claim, so the test may go on. A peer that ends
        // without a line also stops the wait, and the check below then fails.
        EXPECT_TRUE(test::runEventsUntil([&] { return peer->canReadLine() || peer->state() == QProcess::NotRunning; }));
        EXPECT_EQ(peer->readLine(), "first\n");
        // The caller owns the peer: destroying a QProcess kills a process that still runs.
        return peer;
    }

    QString folder() const { return QString::fromStdString(dir.path().string()); }

    // Instances and peers are given this same folder, which is what makes them compete for one
    // claim.
    test::TempDir dir;
    QStringList received;
    int reopens = 0;

    // The lambdas hold the fixture, so an instance passed here must not outlive it; the tests keep
    // theirs as locals.
    void follow(SingleInstance &instance)
    {
        QObject::connect(&instance, &SingleInstance::linksReceived,
                         [this](const QStringList &urls) { received += urls; });
        QObject::connect(&instance, &SingleInstance::reopenRequested, [this] { ++reopens; });
    }
};

// Writes bytes to the app socket and returns what came back before the app closed the connection.
QByteArray exchange(const std::string &path, const QByteArray &bytes, bool &closed)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    // An upper bound for an instance that never closes. Events are processed in the loop because
    // the client socket and the instance share this thread, and the instance's time limit for a
    // silent caller has to pass here as well.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (socket.state() == QLocalSocket::ConnectedState && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (socket.bytesAvailable() > 0)
            answer += socket.readAll();
    }
    // Last bytes can arrive together with the close, which ends the loop before they are read.
    answer += socket.readAll();
    // Tells a connection closed without an answer from one that was still open when the time ran
    // out.
    closed = socket.state() != QLocalSocket::ConnectedState;
    return answer;
}

} // namespace

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsLinksToTheFirstAndExits)
{
    SingleInstance instance(dir.path().string());
    follow(instance);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);

    EXPECT_EQ(launch({ "disksorvik://scan?path=/srv", "disksorvik://settings" }), 0);
    // The peer's exit and the instance's signal are separate events, so exit code 0 alone does not
    // mean that the links are already in the list.
    EXPECT_TRUE(test::runEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList { "disksorvik://scan?path=/srv", "disksorvik://settings" }));
    EXPECT_EQ(reopens, 0);

    EXPECT_EQ(launch({}), 0); // no link: show the window again
    EXPECT_TRUE(test::runEventsUntil([&] { return reopens == 1; }));
    EXPECT_EQ(received.size(), 2);
}

TEST_F(SingleInstanceTest, DropsAnythingButOneTimelyMessage)
{
    // Small limits keep the test short: the link of 2000 letters is well past 1024 bytes, and the
    // message without a line feed is given up after 300 ms.
    SingleInstance instance(dir.path().string(), { .firstLineTimeout = 300ms, .lineLimit = 1024 });
    follow(instance);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Each entry breaks one rule of the message. The last would be accepted if its line feed came,
    // so only the time limit can turn it away.
    const std::vector<Case> cases = {
        { "not JSON", "open disksorvik://settings\n" },
        { "another version",
          R"({"v":2,"urls":["disksorvik://settings"]})"
          "\n" },
        { "a link that is not text",
          R"({"v":1,"urls":[7]})"
          "\n" },
        { "a line past the limit", R"({"v":1,"urls":[")" + QByteArray(2000, 'a') + "\"]}\n" },
        { "no line feed in time", R"({"v":1,"urls":["disksorvik://settings"]})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        EXPECT_EQ(exchange(instance.socketPath(), c.bytes, closed), "");
        EXPECT_TRUE(closed);
    }
    // A good message after the bad ones shows that the instance still serves. As the list then
    // holds this link alone, nothing from the earlier messages got through.
    bool closed = false;
    EXPECT_EQ(exchange(instance.socketPath(), AppMessage::encode({ "disksorvik://trash" }), closed), "ok\n");
    EXPECT_TRUE(test::runEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList { "disksorvik://trash" });
    EXPECT_EQ(reopens, 0);
}

TEST_F(SingleInstanceTest, SilentCallersDoNotKeepALaunchOut)
{
    // Places never freed by the time limit during the test: only the newest caller can free one.
    SingleInstance instance(dir.path().string(), { .firstLineTimeout = 10min, .maxWaiting = 4 });
    follow(instance);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    // Kept in a vector so that the connections stay open without sending anything. Six callers for
    // four places leave none free when the launch connects as the seventh.
    std::vector<UnixSocket> silent;
    for (int i = 0; i < 6; ++i)
        silent.push_back(UnixSocket::connectTo(instance.socketPath()));

    EXPECT_EQ(launch({ "disksorvik://settings" }), 0);
    EXPECT_TRUE(test::runEventsUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received, QStringList { "disksorvik://settings" });
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Even a socket that another user can reach (a folder and socket open to all) takes nothing from them.
    ::chmod(dir.path().c_str(), 0755);
    SingleInstance instance(dir.path().string());
    follow(instance);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    ::chmod(instance.socketPath().c_str(), 0777);

    // Address and message are built before fork(), so the child needs only plain system calls:
    // memory and locks copied from a process running Qt may be in any state.
    const auto address = UnixSocket::address(instance.socketPath());
    const QByteArray message = AppMessage::encode({ "disksorvik://settings" });
    // The child reports through a pipe: what reaps it is not ours to decide in a process running Qt.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The other verdicts name the step that ended differently: 'u' the change of user, 'c'
        // connecting, 'w' writing, 'a' an answer received. Only 'r' passes, so a child that never
        // reached the socket does not count as refused.
        char verdict = 'r'; // refused: closed without an answer
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            verdict = 'u';
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        char answer[8];
        if (verdict == 'r' && ::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0)
            verdict = 'c';
        // The app may close on us before the line is out: that too is a refusal, not a lost child.
        if (verdict == 'r' && ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != message.size() &&
            errno != EPIPE && errno != ECONNRESET)
            verdict = 'w';
        // End of file (0) and a reset (-1) both mean that no answer came. The read blocks until
        // the app closes the connection, so the parent has to keep serving meanwhile.
        if (verdict == 'r' && ::read(fd, answer, sizeof answer) > 0)
            verdict = 'a';
        // The child leaves through _exit, without running exit handlers or flushing buffers copied
        // from the parent.
        [[maybe_unused]] auto written = ::write(report[1], &verdict, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char verdict = 0;
    // A poll with no timeout lets the instance deal with the child between two looks. The parent
    // has closed its copy of the write end, so a child that dies without a verdict also ends the
    // wait, by a hang-up, and the read below returns 0.
    EXPECT_TRUE(test::runEventsUntil([&] {
        pollfd ready { report[0], POLLIN, 0 };
        return ::poll(&ready, 1, 0) > 0;
    }));
    EXPECT_EQ(::read(report[0], &verdict, 1), 1);
    ::close(report[0]);
    ::waitpid(child, nullptr, WNOHANG);
    EXPECT_EQ(verdict, 'r');
    // One more round of events, so that a link still on its way would show up before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(SingleInstanceTest, ADeadInstanceLeavesNothingInTheWay)
{
    auto first = startFirst(60'000);
    // A kill gives the peer no chance to tidy up, so the next claim meets the folder just as the
    // dead process left it.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(20'000));
    EXPECT_FALSE(RunningApp::isListening(AppSocket::socketPath(dir.path().string())));

    SingleInstance instance(dir.path().string());
    follow(instance);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::First);
    EXPECT_EQ(launch({ "disksorvik://overview" }), 0);
    EXPECT_TRUE(test::runEventsUntil([&] { return received == QStringList { "disksorvik://overview" }; }));
}

TEST_F(SingleInstanceTest, ARelaunchWaitsForTheInstanceItReplaces)
{
    // The hold must outlast the early claim below, which has to find the peer still running, and
    // end well within the 20 seconds that the second claim may wait.
    auto first = startFirst(500);
    const auto pid = static_cast<pid_t>(first->processId());
    SingleInstance early(dir.path().string());
    EXPECT_EQ(early.claim(), SingleInstance::Claim::Running);

    SingleInstance relaunched(dir.path().string());
    // With the pid the claim waits for that process to go, where the claim without one reported
    // Running.
    EXPECT_EQ(relaunched.claim(pid, 20s), SingleInstance::Claim::First);
    // With a zero limit this is a question, not a wait: the old process must be gone once the
    // claim has succeeded.
    EXPECT_TRUE(SingleInstance::waitForExit(pid, 0ms));
    first->waitForFinished(20'000);
}

TEST_F(SingleInstanceTest, NothingListeningIsNotRunning)
{
    const auto path = AppSocket::socketPath(dir.path().string());
    EXPECT_FALSE(RunningApp::isListening(path));
    EXPECT_EQ(RunningApp::send(path, { "disksorvik://settings" }, 200ms), RunningApp::Delivery::NotRunning);
}

TEST(AppSocket, APrivateFolderInThePerUserTemporaryFolder)
{
    test::TempDir dir;
    const uid_t uid = ::geteuid();
    const auto runtime = dir.mkdir("runtime"), shared = dir.mkdir("shared"), tmp = dir.mkdir("tmp");
    ::chmod(runtime.c_str(), 0700);
    ::chmod(shared.c_str(), 0755);
    // A Unix socket address on Linux holds a path of at most 108 bytes, so this folder name of 120
    // letters is too long by itself.
    const std::string tooLong = dir.mkdir(std::string(120, 'x')).string();
    ::chmod(tooLong.c_str(), 0700);
    struct Case
    {
        const char *name;
        std::string runtimeDir;
        std::optional<std::string> folder;
    };
    // The first folder has mode 0700 and is used directly. The second has 0755, so the choice
    // falls to the temporary folder: for uid 1000, TMP/sorvik-1000/com.qetra.DiskSorvik. The third
    // is private but leads to no folder at all, not to the temporary one.
    const std::vector<Case> cases = {
        { "runtime folder", runtime.string(), runtime.string() + "/com.qetra.DiskSorvik" },
        { "runtime folder open to others", shared.string(),
          tmp.string() + "/sorvik-" + std::to_string(uid) + "/com.qetra.DiskSorvik" },
        { "socket path too long", tooLong, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Variables, user and temporary folder are passed in, so the expected paths follow from
        // the test's own folders.
        const auto folder = AppSocket::folder({ { "XDG_RUNTIME_DIR", c.runtimeDir } }, uid, tmp.string());
        EXPECT_EQ(folder, c.folder);
        if (!folder)
            continue;
        // The folder must already exist after the call. lstat looks at the entry itself, so a
        // symbolic link would not pass for the folder it points to, and the mask 07777 also takes
        // in the set-id and sticky bits.
        struct stat st = {};
        ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}
