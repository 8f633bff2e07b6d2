#pragma once
// What happened to one item a deletion was asked for, as the cleanup answer lists it.

#include "engine/core/Answer.h"

#include <cstdint>
#include <string>

namespace sorvik::engine {

struct CleanupOutcome
{
    std::string result = "deleted"; // deleted, partial, skipped, failed, refused
    std::uint64_t bytes = 0;
    std::string reasonKind; // empty: no reason
    std::string reasonDetail; // empty: no detail
    std::string error; // empty: no error text
    int errnum = 0; // 0: no errno

    static CleanupOutcome make(std::string result, std::string reasonKind, std::string detail = {})
    {
        CleanupOutcome o;
        o.result = std::move(result);
        o.reasonKind = std::move(reasonKind);
        o.reasonDetail = std::move(detail);
        return o;
    }
    static CleanupOutcome refused(std::string reasonKind, std::string detail = {})
    {
        return make("refused", std::move(reasonKind), std::move(detail));
    }
    static CleanupOutcome skipped(std::string reasonKind, std::string detail = {})
    {
        return make("skipped", std::move(reasonKind), std::move(detail));
    }
    static CleanupOutcome failedWith(int err, std::string reasonKind = {});

    Json toJson() const;
    // Why the item was not deleted, in words for the approval panel and the terminal.
    std::string words() const;
};

} // namespace sorvik::engine
