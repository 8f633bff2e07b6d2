#pragma once
// The serve loop on pipes, in the test's own process: the test writes request lines and reads answer
// lines, with generous time-outs rather than sleeps.

#include "engine/core/Answer.h"
#include "engine/core/Serve.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::test {

class ServeSession
{
public:
    explicit ServeSession(engine::TestFaults faults = {}, std::size_t workers = 4,
                          std::map<std::string, std::string> environment = {});
    ~ServeSession();
    ServeSession(const ServeSession &) = delete;
    ServeSession &operator=(const ServeSession &) = delete;

    void send(const std::string &line);
    void closeInput();
    // The next line of output, or none when nothing came within the limit.
    std::optional<engine::Json> next(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The final line for id, collecting every line seen on the way.
    engine::Json finalFor(std::uint64_t id, std::vector<engine::Json> *seen = nullptr);
    // Ends the input and waits for the loop; its exit status.
    int finish();

private:
    int m_in[2] = { -1, -1 };
    int m_out[2] = { -1, -1 };
    engine::ServeOptions m_options;
    std::thread m_thread;
    int m_exitCode = -1;
    std::string m_buffer;
};

} // namespace sorvik::test
