#pragma once
// `sorvik serve`: the app's long-running engine. Reads request lines from standard input on its own
// thread (so cancel lines get through while work runs), runs requests on a small worker pool, writes
// progress lines and one final line per request, and lets one long job run at a time.

#include "engine/core/TestFaults.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace sorvik::engine {

struct ServeOptions
{
    int inputFd = 0;
    int outputFd = 1;
    std::size_t workers = 4;
    // The environment commands see (HOME, XDG_*, SORVIK_DATA_DIR, ...).
    std::map<std::string, std::string> environment;
    TestFaults faults;
    // Requests read and waiting for a worker: past either bound a request is answered `busy` at once, so
    // a flood of lines costs bounded memory while cancel lines still get through.
    std::size_t maxWaiting = 256;
    std::size_t maxWaitingBytes = std::size_t(64) << 20;
    // How long requests already read may still run once the input has ended, before they are cancelled.
    std::chrono::milliseconds endOfInputGrace { 2000 };
};

// Serves until the end of input, answers every request already read (a long job still running is
// cancelled at once, others after endOfInputGrace), and returns 0.
int runServe(const ServeOptions &options);

} // namespace sorvik::engine
