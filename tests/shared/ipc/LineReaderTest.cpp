#include "shared/ipc/LineReader.h"
#include "shared/ipc/UnixSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sorvik;

namespace {

struct Pair
{
    UnixSocket reading;
    UnixSocket writing;
    Pair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            reading = UnixSocket(fds[0]);
            writing = UnixSocket(fds[1]);
        }
    }
};

std::vector<std::optional<std::string>> readAll(const std::string &input, std::size_t limit)
{
    Pair pair;
    const auto write = [&] {
        pair.writing.sendAll(input);
        pair.writing.reset();
    };
    // Small inputs are written whole before reading, so each read sees everything and the cases do not
    // depend on how the system splits the stream.
    std::thread writer;
    if (input.size() < 100'000)
        write();
    else
        writer = std::thread(write);
    LineReader reader(pair.reading.fd(), limit);
    std::vector<std::optional<std::string>> lines;
    do {
        lines.push_back(reader.readLine());
    } while (lines.back());
    if (writer.joinable())
        writer.join();
    return lines;
}

} // namespace

TEST(LineReader, SplitsLinesAndDropsUnterminatedTail)
{
    using Lines = std::vector<std::optional<std::string>>;
    const std::string big(200'000, 'b');
    const struct
    {
        std::string input;
        std::size_t limit;
        Lines lines;
    } cases[] = {
        { "one\ntwo\n", 1000, { "one", "two", std::nullopt } },
        { "\n\r\nend", 1000, { "", "\r", std::nullopt } },
        { big + "\nafter\n", 1'000'000, { big, "after", std::nullopt } },
        // Past the limit without a line feed: given up even though a feed follows.
        { big + "\nafter\n", 100'000, { std::nullopt } },
        // The limit is exact, wherever the reads of the stream end.
        { std::string(64'000, 'c') + "\n", 64'000, { std::string(64'000, 'c'), std::nullopt } },
        { std::string(64'001, 'c') + "\n", 64'000, { std::nullopt } },
        { std::string(70 * 1024, 'c') + "\n", 64 * 1024, { std::nullopt } },
        { "ok\n" + std::string(11, 'd') + "\n", 10, { "ok", std::nullopt } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(readAll(c.input, c.limit), c.lines) << c.input.substr(0, 20);
}

TEST(LineReader, GivesUpAtTheDeadline)
{
    Pair pair;
    pair.writing.sendAll("partial");
    LineReader reader(pair.reading.fd(), 1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.readLine(start + std::chrono::milliseconds(50)), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
