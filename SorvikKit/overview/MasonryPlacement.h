#pragma once
// Packs cards of measured heights into one or two columns: a half-width card goes to the shorter column
// (the left one on a tie), a full-width card spans both below everything placed so far.

#include <optional>
#include <vector>

namespace sorvik {

struct MasonryItem
{
    bool fullWidth = false;
    double height = 0;
    bool operator==(const MasonryItem &) const = default;
};

struct MasonrySlot
{
    std::optional<int> column; // none: the item spans every column
    double y = 0;
    bool operator==(const MasonrySlot &) const = default;
};

struct MasonryPlacement
{
    struct Result
    {
        std::vector<MasonrySlot> places; // one slot per item, in order
        double height = 0;
        bool operator==(const Result &) const = default;
    };

    // Two columns when asked for two or more, else one.
    static Result place(const std::vector<MasonryItem> &items, int columns, double spacing);
};

} // namespace sorvik
