#pragma once
// Waiting on conditions and looking at processes, for tests that start programs.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

namespace sorvik::test {

// Checks the condition until it holds or the generous limit passes; true when it held.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// True when no process runs under pid; a zombie waiting for a reaper counts as gone, since it runs
// nothing and holds nothing.
bool processGone(pid_t pid);

// The number a file holds, 0 when it holds none (yet).
pid_t readPid(const std::string &path);

} // namespace sorvik::test
