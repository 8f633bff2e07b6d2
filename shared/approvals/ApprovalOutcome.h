#pragma once
// How an approved (or declined) deletion ended, as the engine reports it in a "done" message.

#include "shared/core/JsonDecode.h"
#include "shared/text/NumberTexts.h"

#include <cstdint>
#include <string>

namespace sorvik {

struct ApprovalOutcome
{
    std::uint64_t freedBytes = 0;
    // Rows that stayed in place.
    std::int64_t notDeleted = 0;
    std::int64_t failedTasks = 0;
    bool declined = false;

    bool operator==(const ApprovalOutcome &) const = default;

    // The one-line result shown for a finished deletion ("Freed 1.2 GB. 1 item stayed; ...").
    std::string summary(const NumberTexts &texts = {}) const;
};

void fromJson(const json::Json &value, ApprovalOutcome &out);
// The body fields of a done message (without its head), as the engine writes them.
json::Json toJson(const ApprovalOutcome &outcome);

} // namespace sorvik
