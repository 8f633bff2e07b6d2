#include "SorvikKit/approvals/ApprovalConnection.h"
#include "shared/approvals/ApprovalMessage.h"
#include "tests/support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;
using Event = ApprovalConnection::Event;

namespace {

// A connection over a socket pair; the test plays the engine on the other end.
struct Conversation
{
    UnixSocket engine;
    std::shared_ptr<ApprovalConnection> connection;

    explicit Conversation(const std::string &firstLine)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        UnixSocket app(fds[0]);
        engine = UnixSocket(fds[1]);
        engine.sendAll(firstLine);
        connection = ApprovalConnection::open(app, std::chrono::steady_clock::now() + 5s);
    }

    std::string readAll()
    {
        std::string bytes;
        char chunk[256];
        ssize_t n;
        while ((n = ::read(engine.fd(), chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
        return bytes;
    }
};

const std::string kAskLine = "{\"v\":1,\"type\":\"ask\",\"command\":\"clean\"}\n";

} // namespace

TEST(ApprovalConnection, ReportsDoneLinesThenEndedOnce)
{
    Conversation c(kAskLine);
    ASSERT_TRUE(c.connection);
    // A done before any answer still counts; other lines are skipped; the unterminated tail is dropped.
    c.engine.sendAll("{\"v\":1,\"type\":\"done\",\"freed_bytes\":1}\n"
                     "garbage\n" +
                     kAskLine +
                     "{\"v\":2,\"type\":\"done\",\"freed_bytes\":2}\n"
                     "{\"v\":1,\"type\":\"done\",\"declined\":true}\n"
                     "{\"v\":1,\"type\":\"done\",\"freed_bytes\":3}");
    c.engine.shutdownBoth();
    std::vector<Event> events;
    c.connection->readEvents([&](const Event &event) { events.push_back(event); });
    EXPECT_EQ(events,
              (std::vector<Event> { Event::of({ 1, 0, 0, false }), Event::of({ 0, 0, 0, true }), Event::ended() }));
}

TEST(ApprovalConnection, OnlyAnAskOpensAConversation)
{
    for (const std::string &first : { std::string("{\"v\":1,\"type\":\"done\"}\n"),
                                      std::string("{\"v\":2,\"type\":\"ask\",\"command\":\"clean\"}\n"),
                                      std::string("{\"v\":1,\"type\":\"ask\",\"command\":\"clean\"}") }) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        UnixSocket app(fds[0]);
        UnixSocket engine(fds[1]);
        engine.sendAll(first);
        engine.shutdownBoth();
        EXPECT_FALSE(ApprovalConnection::open(app, std::nullopt)) << first;
        // The socket stays with the caller, which closes it.
        EXPECT_TRUE(app.isValid());
    }
}

TEST(ApprovalConnection, CloseEndsReadingAndSilencesReplies)
{
    Conversation c(kAskLine);
    ASSERT_TRUE(c.connection);
    test::ManualExecutor mainThread;
    std::vector<Event> events;
    c.connection->watch(mainThread, [&](const Event &event) { events.push_back(event); });

    c.connection->reply("{\"delete\":false}\n");
    c.connection->close();
    c.connection->close();
    c.connection->reply("after close\n");
    EXPECT_EQ(c.readAll(), "{\"delete\":false}\n");

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (events.empty() && std::chrono::steady_clock::now() < deadline) {
        if (mainThread.runUntilIdle() == 0)
            std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(events, std::vector<Event> { Event::ended() });
    // The watcher ends with the conversation; releasing the last reference here joins it.
    c.connection.reset();
}

TEST(ApprovalConnection, CloseIsNotHeldUpByAReplyTheEngineDoesNotRead)
{
    Conversation c(kAskLine);
    ASSERT_TRUE(c.connection);
    // More than the socket can buffer, to an engine that has stopped reading (suspended, say).
    const std::string answer(8 << 20, 'x');
    auto replying = std::async(std::launch::async, [&] { c.connection->reply(answer); });
    ASSERT_EQ(replying.wait_for(200ms), std::future_status::timeout);

    auto closing = std::async(std::launch::async, [&] { c.connection->close(); });
    EXPECT_EQ(closing.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(replying.wait_for(2s), std::future_status::ready);
    c.engine.reset(); // lets a still blocked reply fail, so the test ends either way
}
