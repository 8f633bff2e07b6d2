#pragma once
// One slice of used space as the overview's charts draw it: a breakdown bucket, one of the first items
// of a folder listing, the hidden space, or the remainder.

#include <cstdint>
#include <string>

namespace sorvik {

struct UsageSegment
{
    enum class Kind { bucket, item, hidden, other };

    std::string id; // the segment's identity
    Kind kind = Kind::other;
    std::string bucket; // the breakdown bucket's id, for a bucket
    std::int64_t item = 0; // the item's number from 0, for an item
    std::string label;
    std::uint64_t bytes = 0;
    double fraction = 0; // share from 0 to 1
};

} // namespace sorvik
