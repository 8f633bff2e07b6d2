#pragma once
// Wall-clock time, passed in so tests can fix "now".

#include <chrono>
#include <cstdint>

namespace sorvik {

using SystemTime = std::chrono::system_clock::time_point;

// Seconds from `from` to `to`. Each date is converted on its own, so dates at the far ends of what a
// time point holds (from a damaged file) cannot overflow a subtraction.
inline double secondsBetween(SystemTime from, SystemTime to)
{
    using Seconds = std::chrono::duration<double>;
    return Seconds(to.time_since_epoch()).count() - Seconds(from.time_since_epoch()).count();
}

// Milliseconds since the Unix epoch by the system clock: how saved scans and the engine's answers date things.
inline std::uint64_t nowUnixMs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

class Clock
{
public:
    virtual ~Clock() = default;
    virtual SystemTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    SystemTime now() const override { return std::chrono::system_clock::now(); }
};

} // namespace sorvik
