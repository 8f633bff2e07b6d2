#pragma once
// How the monitor store reaches the session's login items, so tests can hand it a fake.

#include "SorvikKit/monitor/MonitorStatus.h"

#include <optional>
#include <string>

namespace sorvik {

class MonitorService
{
public:
    virtual ~MonitorService() = default;

    virtual bool isSupported() const = 0;
    virtual MonitorStatus status() const = 0;
    // None on success, else the system's own description of what failed.
    virtual std::optional<std::string> registerItem() = 0;
    virtual std::optional<std::string> unregisterItem() = 0;
};

} // namespace sorvik
