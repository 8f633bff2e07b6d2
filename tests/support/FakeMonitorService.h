#pragma once
// The session's login items as a test sets them: whether the monitor is supported, what the session
// reports, and what registering or unregistering answers. Records the calls it gets.

#include "SorvikKit/monitor/MonitorService.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik::test {

struct FakeMonitorService final : MonitorService
{
    bool supported = true;
    MonitorStatus reported = MonitorStatus::enabled;
    std::optional<std::string> registerError;
    std::optional<std::string> unregisterError;
    std::vector<std::string> calls;

    bool isSupported() const override { return supported; }
    MonitorStatus status() const override { return reported; }
    std::optional<std::string> registerItem() override
    {
        calls.push_back("register");
        return registerError;
    }
    std::optional<std::string> unregisterItem() override
    {
        calls.push_back("unregister");
        return unregisterError;
    }
    std::optional<std::string> renewItem() override
    {
        calls.push_back("renew");
        return registerError;
    }
};

} // namespace sorvik::test
