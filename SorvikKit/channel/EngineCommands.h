#pragma once
// What the stores may rely on from the engine's commands: their time-outs and the error codes they test.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct EngineCommands
{
    using Duration = std::chrono::milliseconds;

    static constexpr Duration kDefaultTimeout { 10'000 };
    static constexpr Duration kOptimizeCheckTimeout { 30'000 };
    static constexpr Duration kUpdateCheckTimeout { 60'000 };
    // The widget's findings query walks every rule; the pages use the default.
    static constexpr Duration kWidgetFindingsTimeout { 120'000 };

    // The time-out for an argument list: none for progress commands and for `exclude`,
    // 30 s for `optimize --check`, 60 s for `update --check`, else 10 s.
    static std::optional<Duration> timeoutFor(const std::vector<std::string> &args);

    // Error codes on failed answers that stores act on.
    static constexpr std::string_view kAppsNotScanned = "apps_not_scanned";
    static constexpr std::string_view kPathNotScanned = "path_not_scanned";
    static constexpr std::string_view kUpdateUnreachable = "update_unreachable";
    static constexpr std::string_view kUpdateUnsignedBuild = "update_unsigned_build";
    static constexpr std::string_view kUpdateNotWritable = "update_not_writable";
    static constexpr std::string_view kUpdateNotPermitted = "update_not_permitted";
    static constexpr std::string_view kBusy = "busy";
};

} // namespace sorvik
