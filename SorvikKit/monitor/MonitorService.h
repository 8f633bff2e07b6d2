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
    // After the monitor program changed: registers it afresh and leaves a running monitor that already
    // runs the program as it now is, so a panel it is opening stays open. A service with no program of
    // its own to keep simply registers.
    virtual std::optional<std::string> renewItem() { return registerItem(); }
};

} // namespace sorvik
