#pragma once
// What the desktop session makes of the monitor's login item.

namespace sorvik {

enum class MonitorStatus {
    notRegistered,
    enabled,
    // Registered, but the user switched it off in the session's startup settings.
    requiresApproval,
    notFound,
    unsupported,
};

} // namespace sorvik
