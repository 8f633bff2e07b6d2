#pragma once
// The words of the alert that asks before a findings clean: a plain "Clean" when everything ticked is
// safe or to review, a "Delete" with a warning naming what the engine would keep otherwise.

#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct CleanConfirmation
{
    std::string title;
    std::string message;
    std::string action; // the confirming button
    bool caution = false; // something the engine would keep is ticked

    static CleanConfirmation make(std::uint64_t count, std::uint64_t bytes, const std::vector<Finding> &keeps);
    // The distinct titles of the keeps, at most four named ("A, B, C, and 2 more").
    static std::string keptNames(const std::vector<Finding> &keeps);
    // "1 Item", else the number and " Items": the count as a title and a button show it.
    static std::string itemsTitle(std::uint64_t count);

    bool operator==(const CleanConfirmation &) const = default;
};

} // namespace sorvik
