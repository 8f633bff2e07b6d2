#pragma once
// Wall-clock time, passed in so tests can fix "now".

#include <chrono>

namespace sorvik {

using SystemTime = std::chrono::system_clock::time_point;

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
