/*
 * Polls conditions against a steady clock and reads process state and pids from files, where an
 * empty read means no process or no pid.
 */
#include "tests/support/Processes.h"

#include "tests/support/TempDir.h"

#include <thread>

namespace sorvik::test {

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A condition that came true during the last sleep still counts.
    return condition();
}

bool processGone(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name may itself contain ')', so the last one is taken; the state letter follows
    // after a space.
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0);
}

pid_t readPid(const std::string &path)
{
    const std::string text = readFile(path);
    try {
        return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace sorvik::test
