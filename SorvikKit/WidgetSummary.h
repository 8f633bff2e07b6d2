#pragma once
// The part of the widget summary that the kit fills: one safe-to-clean category.

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct WidgetSummary
{
    struct CleanCategory
    {
        std::string id;
        std::string label;
        std::uint64_t bytes = 0;
        std::uint64_t count = 0;
        std::vector<std::string> names;
        int moreNames = 0;

        bool operator==(const CleanCategory &) const = default;
    };
};

} // namespace sorvik
