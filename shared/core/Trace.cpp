/*
 * Writes time-stamped marks to stderr when the switch is on; the switch is read once per process,
 * at the first call.
 */
#include "shared/core/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace sorvik {

bool Trace::enabled()
{
    static const bool on = [] {
        const char *flag = std::getenv("SORVIK_TRACE");
        return flag && std::strcmp(flag, "1") == 0;
    }();
    return on;
}

void Trace::mark(std::string_view what)
{
    if (!enabled())
        return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts become milliseconds: 12 s and 345678000 ns print as 12345.678.
    const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    // One call per line: lines of several threads never interleave.
    std::fprintf(stderr, "trace %.3f %.*s\n", ms, int(what.size()), what.data());
}

} // namespace sorvik
