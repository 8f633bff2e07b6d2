#pragma once
// The figures of the latest scan of the startup disk that the app leaves for the widget and the
// monitor's panel.

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct WidgetSummary
{
    struct Category
    {
        std::string id;
        std::string label;
        std::uint64_t bytes = 0;
        bool operator==(const Category &) const = default;
    };

    std::vector<Category> categories; // largest first

    bool operator==(const WidgetSummary &) const = default;
};

} // namespace sorvik
