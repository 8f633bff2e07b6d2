#pragma once
// One uniform series for the reads-and-writes chart, whatever range it shows.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct ActivitySeries
{
    enum class Style { area, bars };

    struct Point
    {
        std::chrono::system_clock::time_point date;
        double read = 0;
        double written = 0;
        bool operator==(const Point &) const = default;
    };

    std::vector<Point> points; // oldest first
    // Positions of the time axis; fewer points take the last ones. Not "slots", which Qt keeps as a macro.
    std::int64_t slotCount = 0;
    double floor = 0; // smallest top of the value scale
    Style style = Style::bars;
    std::vector<std::string> labels; // oldest end first
    std::string title;
    double read = 0;
    double written = 0;
    bool isRate = false;

    bool operator==(const ActivitySeries &) const = default;
};

} // namespace sorvik
