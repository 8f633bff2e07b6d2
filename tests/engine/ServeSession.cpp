/*
 * Runs the serve loop on a thread of its own and talks to it over two pipes. send() writes to
 * m_in, next() takes lines from m_out by way of m_buffer, and finalFor() filters what next()
 * returns. Closing the write end of m_in ends the loop's input, so finish() and the destructor do
 * that before they join.
 */
#include "tests/engine/ServeSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sorvik::test {

ServeSession::ServeSession(engine::TestFaults faults, std::size_t workers,
                           std::map<std::string, std::string> environment)
{
    EXPECT_EQ(::pipe2(m_in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(m_out, O_CLOEXEC), 0);
    m_options.inputFd = m_in[0];
    m_options.outputFd = m_out[1];
    m_options.workers = workers;
    m_options.faults = std::move(faults);
    m_options.environment = std::move(environment);
    // Started last, because the thread reads m_options.
    m_thread = std::thread([this] { m_exitCode = engine::runServe(m_options); });
}

ServeSession::~ServeSession()
{
    closeInput();
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : { m_in[0], m_out[0], m_out[1] })
        ::close(fd);
}

void ServeSession::send(const std::string &line)
{
    const std::string text = line + "\n";
    ASSERT_EQ(::write(m_in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void ServeSession::closeInput()
{
    if (m_in[1] >= 0) {
        ::close(m_in[1]);
        // The -1 makes a second call do nothing, as when the destructor runs after finish().
        m_in[1] = -1;
    }
}

std::optional<engine::Json> ServeSession::next(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // One read can bring several lines; the rest wait here and are returned even when the
        // limit has run out.
        if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return engine::Json::parse(line, nullptr, false);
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

engine::Json ServeSession::finalFor(std::uint64_t id, std::vector<engine::Json> *seen)
{
    // The time limit starts afresh with each line, and lines for other ids are dropped unless seen
    // collects them.
    while (auto line = next()) {
        if (seen)
            seen->push_back(*line);
        if ((*line)["id"] == id && !line->contains("event"))
            return *line;
    }
    ADD_FAILURE() << "no final line for id " << id;
    return engine::Json();
}

int ServeSession::finish()
{
    closeInput();
    m_thread.join();
    return m_exitCode;
}

} // namespace sorvik::test
