#pragma once
// How one administrator task through the helper ended: the engine's answer, an error, or neither when
// the user dismissed the password dialog (which is no error and leaves no note).

#include "SorvikKit/maintenance/HelperRunError.h"

#include <optional>
#include <string>

namespace sorvik {

struct HelperRunResult
{
    std::optional<std::string> output; // the engine's JSON answer, as it printed it
    std::optional<HelperRunError> error;

    static HelperRunResult answered(std::string output) { return { std::move(output), std::nullopt }; }
    static HelperRunResult failed(HelperRunError error) { return { std::nullopt, std::move(error) }; }
    static HelperRunResult dismissed() { return {}; }

    bool operator==(const HelperRunResult &) const = default;
};

} // namespace sorvik
