#pragma once
// How the startup disk's used space changed over a period, as a short figure, the line under it and
// one spoken sentence for assistive reading.

#include <string>

namespace sorvik {

struct ChangeHeadline
{
    enum class Direction { grew, shrank, none };

    Direction direction = Direction::none;
    std::string amount; // "+1.2 GB", "−300 MB" or "No change"
    std::string detail; // the time phrase, with the percentage in front when there is one
    std::string spoken;

    bool operator==(const ChangeHeadline &) const = default;
};

} // namespace sorvik
