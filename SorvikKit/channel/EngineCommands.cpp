/*
 * Picks a request's time limit from its argument list alone; an empty list is treated as `scan`.
 */
#include "SorvikKit/channel/EngineCommands.h"

#include <algorithm>

namespace sorvik {

std::optional<EngineCommands::Duration> EngineCommands::timeoutFor(const std::vector<std::string> &args)
{
    const auto has = [&](std::string_view flag) {
        return std::find(args.begin(), args.end(), flag) != args.end();
    };
    const std::string_view command = args.empty() ? std::string_view("scan") : std::string_view(args.front());
    // Tested before the longer limits, so `update --check --progress` gets no limit instead of 60
    // s.
    if (has("--progress") || command == "exclude")
        return std::nullopt;
    if (command == "optimize" && has("--check"))
        return kOptimizeCheckTimeout;
    if (command == "update" && has("--check"))
        return kUpdateCheckTimeout;
    return kDefaultTimeout;
}

} // namespace sorvik
