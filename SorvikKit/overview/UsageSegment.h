#pragma once
// One slice of used space as the ring, the segment bar and the category list show it: a category of the
// breakdown, a folder entry, hidden space, or the rest of a folder.

#include <cstdint>
#include <string>

namespace sorvik {

struct UsageSegment
{
    struct Kind
    {
        enum class Case { bucket, item, hidden, other };
        Case kind = Case::other;
        std::string bucket; // bucket: the bucket id
        int index = 0; // item: its position among the entry slices, 0 to 7

        static Kind forBucket(std::string id) { return { Case::bucket, std::move(id), 0 }; }
        static Kind forItem(int index) { return { Case::item, {}, index }; }
        static Kind hidden() { return { Case::hidden, {}, 0 }; }
        static Kind other() { return { Case::other, {}, 0 }; }
        bool operator==(const Kind &) const = default;
    };

    std::string id; // the bucket id, "hidden", "item:" and the entry's name, or "other"
    Kind kind;
    std::string label;
    std::uint64_t bytes = 0;
    double fraction = 0; // the slice's share of the list's total, 0 to 1

    bool operator==(const UsageSegment &) const = default;
};

} // namespace sorvik
