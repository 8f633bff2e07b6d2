#pragma once
// How the cleanup store's current or last deletion stands: finished with the engine's result, failed with
// the sentence the user reads, idle (nothing to show), or running.

#include "SorvikKit/records/CleanupResult.h"

#include <optional>
#include <string>

namespace sorvik {

struct CleanupState
{
    enum class Case { finished, failed, idle, running };

    Case is = Case::idle;
    std::optional<CleanupResult> result; // finished only
    // failed: the sentence shown. finished: a later step that failed after this result was deleted
    // (empty when every step went well).
    std::string message;

    static CleanupState finished(CleanupResult result, std::string laterFailure = {})
    {
        return { Case::finished, std::move(result), std::move(laterFailure) };
    }
    static CleanupState failed(std::string message) { return { Case::failed, std::nullopt, std::move(message) }; }
    static CleanupState idle() { return {}; }
    static CleanupState running() { return { Case::running, std::nullopt, {} }; }

    bool isRunning() const { return is == Case::running; }
    bool operator==(const CleanupState &) const = default;
};

} // namespace sorvik
