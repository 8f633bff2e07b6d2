/*
 * Places the cards in a single pass in input order. Each column remembers just the bottom edge of
 * its last card, so a gap left above a full-width card is not filled later.
 */
#include "SorvikKit/overview/MasonryPlacement.h"

#include <algorithm>
#include <array>

namespace sorvik {
namespace {

struct Column
{
    double filled = 0;
    // Kept apart from filled so that a first card starts at 0 without spacing, while a card of
    // height 0 still puts spacing before the next one.
    bool holdsCard = false;

    double nextTop(double spacing) const { return holdsCard ? filled + spacing : filled; }
};

} // namespace

MasonryPlacement::Result MasonryPlacement::place(const std::vector<MasonryItem> &items, int columns, double spacing)
{
    const std::size_t count = columns >= 2 ? 2 : 1;
    std::array<Column, 2> column {};
    Result result;
    for (const auto &item : items) {
        if (item.fullWidth || count == 1) {
            // With spacing 10 and columns filled to 100 and 60, the next tops are 110 and 70, so
            // the card starts at 110. At height 50 it leaves both columns filled to 160.
            double top = 0;
            for (std::size_t c = 0; c < count; ++c)
                top = std::max(top, column[c].nextTop(spacing));
            result.places.push_back({ count == 2 ? std::nullopt : std::optional<int>(0), top });
            for (std::size_t c = 0; c < count; ++c)
                column[c] = { top + item.height, true };
            continue;
        }
        const std::size_t c = column[0].filled > column[1].filled ? 1 : 0;
        const double top = column[c].nextTop(spacing);
        result.places.push_back({ static_cast<int>(c), top });
        column[c] = { top + item.height, true };
    }
    for (std::size_t c = 0; c < count; ++c)
        result.height = std::max(result.height, column[c].filled);
    return result;
}

} // namespace sorvik
