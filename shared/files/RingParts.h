#pragma once
// Splits the used arc of the usage ring among the scan's categories and the hidden space, in
// proportion to their sizes; the rest of the ring is the free space.

#include "shared/volumes/VolumeCapacity.h"
#include "shared/files/WidgetSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct RingParts
{
    struct Part
    {
        struct Kind
        {
            enum class Case { category, hidden, used };
            Case kind = Case::used;
            std::int64_t rank = 0; // counted from 0 among the drawn categories; only for category

            static Kind category(std::int64_t rank) { return { Case::category, rank }; }
            static Kind hidden() { return { Case::hidden, 0 }; }
            static Kind used() { return { Case::used, 0 }; }
            bool operator==(const Kind &other) const
            {
                return kind == other.kind && (kind != Case::category || rank == other.rank);
            }
        };

        Kind kind;
        double fraction = 0; // share of the whole ring

        std::string id() const;
        bool operator==(const Part &) const = default;
    };

    static std::vector<Part> make(const std::optional<WidgetSummary> &summary, const VolumeCapacity &capacity);
};

} // namespace sorvik
