#include "engine/core/Serve.h"
#include "engine/core/CommandTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <thread>
#include <unistd.h>

using namespace sorvik::engine;
using namespace std::chrono_literals;

namespace {

// The serve loop on pipes, in this process: the test writes request lines and reads answer lines.
class ServeSession
{
public:
    explicit ServeSession(TestFaults faults = {}, std::size_t workers = 4)
    {
        EXPECT_EQ(::pipe2(m_in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(m_out, O_CLOEXEC), 0);
        m_options.inputFd = m_in[0];
        m_options.outputFd = m_out[1];
        m_options.workers = workers;
        m_options.faults = std::move(faults);
        m_thread = std::thread([this] { m_exitCode = runServe(m_options); });
    }
    ~ServeSession()
    {
        closeInput();
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : { m_in[0], m_out[0], m_out[1] })
            ::close(fd);
    }

    void send(const std::string &line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(m_in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeInput()
    {
        if (m_in[1] >= 0) {
            ::close(m_in[1]);
            m_in[1] = -1;
        }
    }
    // The next line of output, or none when nothing came within the limit.
    std::optional<Json> next(std::chrono::milliseconds limit = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return Json::parse(line, nullptr, false);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p { m_out[0], POLLIN, 0 };
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::read(m_out[0], chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // The final line for id, collecting every line seen on the way.
    Json finalFor(std::uint64_t id, std::vector<Json> *seen = nullptr)
    {
        while (auto line = next()) {
            if (seen)
                seen->push_back(*line);
            if ((*line)["id"] == id && !line->contains("event"))
                return *line;
        }
        ADD_FAILURE() << "no final line for id " << id;
        return Json();
    }
    int finish()
    {
        closeInput();
        m_thread.join();
        return m_exitCode;
    }

private:
    int m_in[2] = { -1, -1 };
    int m_out[2] = { -1, -1 };
    ServeOptions m_options;
    std::thread m_thread;
    int m_exitCode = -1;
    std::string m_buffer;
};

} // namespace

TEST(Serve, AnswersEachRequestOnceWithItsIdAndSchemaFive)
{
    ServeSession serve;
    serve.send(R"({"args":["version"],"id":2})"); // either key order
    serve.send(R"({"id":1,"args":["access"]})");
    serve.send(R"({"id":3,"args":["no-such-thing"]})");
    serve.send(R"({"id":4,"args":[]})");

    std::map<std::uint64_t, Json> finals;
    for (int i = 0; i < 4; ++i) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        EXPECT_EQ((*line)["schema_version"], 5);
        for (const char *key : { "command", "status", "exit_code", "errors", "warnings" })
            EXPECT_TRUE(line->contains(key)) << key;
        EXPECT_TRUE(finals.emplace((*line)["id"].get<std::uint64_t>(), *line).second);
    }
    EXPECT_EQ(finals[1]["results"], Json::parse(R"({"status":"granted"})"));
    EXPECT_EQ(finals[2]["results"]["version"], SORVIK_VERSION);
    EXPECT_EQ(finals[3]["status"], "failed");
    EXPECT_EQ(finals[3]["errors"][0]["code"], "unknown_command");
    EXPECT_EQ(finals[4]["status"], "failed");
    EXPECT_EQ(serve.finish(), 0);
}

TEST(Serve, BadRequestLinesAreAnsweredWhenTheyHaveAnId)
{
    ServeSession serve;
    serve.send("not json");
    serve.send(R"({"args":["version"]})");
    serve.send(R"({"id":7,"args":"version"})");
    serve.send(R"({"id":8,"args":["version",3]})");
    serve.send(R"({"id":-1,"args":["version"]})");
    serve.send(R"({"id":9,"args":["version"]})");
    for (const Json &id : { Json(7), Json(8), Json(-1) }) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        EXPECT_EQ((*line)["id"], id);
        EXPECT_EQ((*line)["status"], "failed");
        EXPECT_EQ((*line)["errors"][0]["code"], "bad_request");
    }
    EXPECT_EQ(serve.finalFor(9)["status"], "ok");
    EXPECT_FALSE(serve.next(50ms)); // nothing for the lines without an id
}

TEST(Serve, ProgressLinesCarryTheIdAndPrecedeTheFinalLine)
{
    ServeSession serve;
    serve.send(R"({"id":5,"args":["test-progress","--count","3","--progress"]})");
    serve.send(R"({"id":6,"args":["test-progress","--count","3"]})");
    std::map<int, int> progress;
    std::set<int> finished;
    while (finished.size() < 2) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        const int id = (*line)["id"].get<int>();
        if (line->value("event", "") != "progress") {
            finished.insert(id);
            continue;
        }
        EXPECT_FALSE(finished.count(id)) << "progress after the final line";
        EXPECT_EQ((*line)["phase"], "walking");
        EXPECT_TRUE((*line)["elapsed_ms"].is_number_unsigned());
        ++progress[id];
    }
    EXPECT_EQ(progress, (std::map<int, int> { { 5, 3 } })); // 6 did not ask for progress
}

TEST(Serve, CancelLineEndsTheRequestWithCancelledWhileOthersRun)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-progress","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next()); // running
    serve.send(R"({"id":2,"args":["version"]})");
    serve.send(R"({"id":3,"cancel":1})");
    const Json cancelled = serve.finalFor(1);
    EXPECT_EQ(cancelled["status"], "cancelled");
    serve.send(R"({"id":4,"cancel":99})"); // unknown target: nothing
    serve.send(R"({"id":5,"args":["version"]})");
    EXPECT_EQ(serve.finalFor(5)["status"], "ok");
}

// An id names one request until its final line: a second request with the id of one still running is
// refused, so a cancel for that id still reaches the running one (a deletion goes on otherwise).
TEST(Serve, IdOfARunningRequestIsNotTakenOver)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","300","--interval-ms","10","--progress"]})");
    ASSERT_TRUE(serve.next()); // running
    serve.send(R"({"id":1,"args":["version"]})");
    const Json second = serve.finalFor(1);
    EXPECT_EQ(second["status"], "failed");
    EXPECT_EQ(second["errors"].at(0)["code"], "bad_request");
    serve.send(R"({"id":2,"cancel":1})");
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
}

TEST(Serve, SecondLongJobIsBusy)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next());
    serve.send(R"({"id":2,"args":["test-long","--count","1"]})");
    const Json busy = serve.finalFor(2);
    EXPECT_EQ(busy["status"], "failed");
    EXPECT_EQ(busy["errors"][0]["code"], "busy");
    serve.send(R"({"id":3,"args":["test-progress"]})"); // not a long job
    EXPECT_EQ(serve.finalFor(3)["status"], "ok");

    serve.send(R"({"id":4,"cancel":1})");
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
    serve.send(R"({"id":5,"args":["test-long","--count","1"]})");
    EXPECT_EQ(serve.finalFor(5)["status"], "ok");
}

TEST(Serve, EndOfInputCancelsWhatRunsAndExitsZero)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-progress","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next());
    EXPECT_EQ(serve.finish(), 0); // run to its end, the request would take 100 s
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
}

TEST(Serve, FaultSwitchesShapeTheAnswers)
{
    ServeSession serve(TestFaults::parse("schema=6@access;delay=100@version;ignore-cancel"));
    serve.send(R"({"id":1,"args":["access"]})");
    EXPECT_EQ(serve.finalFor(1)["schema_version"], 6);
    const auto started = std::chrono::steady_clock::now();
    serve.send(R"({"id":2,"args":["version"]})");
    serve.send(R"({"id":3,"cancel":2})");
    EXPECT_EQ(serve.finalFor(2)["status"], "ok"); // the cancel was ignored
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

TEST(TestFaults, ParsesSwitchesPerCommand)
{
    const auto faults = TestFaults::parse("delay=250@scan;bad-line;crash=9@version;;schema=6@");
    EXPECT_EQ(faults.value("delay", "scan"), "250");
    EXPECT_FALSE(faults.value("delay", "ls"));
    EXPECT_EQ(faults.value("bad-line", "anything"), "");
    EXPECT_EQ(faults.value("crash", "version"), "9");
    EXPECT_EQ(faults.value("schema", "ls"), "6");
    EXPECT_TRUE(TestFaults::parse("").empty());
}

TEST(BasicCommands, AccessAndVersionAnswerUnderResults)
{
    CommandContext ctx;
    const Json access = finalLine(runCommand(ctx, "access"), "access");
    EXPECT_EQ(access["status"], "ok");
    EXPECT_EQ(access["results"], Json::parse(R"({"status":"granted"})"));
    const Json version = finalLine(runCommand(ctx, "version"), "version");
    EXPECT_EQ(version["results"], Json::object({ { "version", SORVIK_VERSION } }));
}
