#pragma once
// Time marks for the benches that follow one piece of work across our programs: with SORVIK_TRACE=1 in
// the environment each mark is one stderr line "trace <ms> <what>", the ms read from the monotonic clock
// that every process and the X server share, so a probe can put the app's, the engine's and the
// screen's events on one time line. Without the switch a mark costs one test of a flag.

#include <string_view>

namespace sorvik {

class Trace
{
public:
    static bool enabled();
    static void mark(std::string_view what);
};

} // namespace sorvik
