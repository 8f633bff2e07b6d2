#pragma once
// Runs a system tool (resolvectl, updatedb, fc-cache, ...) for a maintenance task and says what happened,
// distinguishing a tool that is not installed from one that failed.

#include <chrono>
#include <string>
#include <vector>

namespace sorvik::engine {

struct ToolResult
{
    bool found = false;    // false: no such program on the search path
    bool timedOut = false;
    int exitStatus = -1;   // the exit status, or -1 when it ended by a signal
    std::string output;    // standard output and error, at most 64 KiB
    bool succeeded() const { return found && !timedOut && exitStatus == 0; }
    // The last non-empty line of the output, cut to 200 bytes, for a detail text.
    std::string lastLine() const;
};

// Runs argv[0] found on PATH with the other arguments; standard input is the null device. The run is
// stopped (SIGTERM, SIGKILL 3 s later) when it outlasts the time limit.
ToolResult runTool(const std::vector<std::string> &argv, std::chrono::seconds limit);

// True when the program is on the search path: searchPath, or PATH without one.
bool toolExists(const std::string &program, const char *searchPath = nullptr);

} // namespace sorvik::engine
