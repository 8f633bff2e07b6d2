/*
 * Turns a volume's capacity and an optional scan summary into the arcs of the usage ring. The used
 * share is worked out first; the later steps either return it as one arc or split it, so the
 * fractions add up to the used share and not to 1.
 */
#include "shared/files/RingParts.h"

#include <algorithm>

namespace sorvik {

std::string RingParts::Part::id() const
{
    switch (kind.kind) {
    case Kind::Case::used:
        return "used";
    case Kind::Case::hidden:
        return "hidden";
    case Kind::Case::category:
        return "category-" + std::to_string(kind.rank);
    }
    return {};
}

std::vector<RingParts::Part> RingParts::make(const std::optional<WidgetSummary> &summary,
                                             const VolumeCapacity &capacity)
{
    const auto total = static_cast<double>(capacity.totalBytes);
    // A zero total counts as nothing used, which avoids a division by zero.
    const double used =
        capacity.totalBytes == 0 ? 0.0 : std::min(static_cast<double>(capacity.usedBytes()) / total, 1.0);
    const std::vector<Part> usedOnly { { Part::Kind::used(), used } };

    if (!summary)
        return usedOnly;
    // A nearly full disk shows one warning arc, not the breakdown.
    if (capacity.totalBytes > 0 && static_cast<double>(capacity.freeBytes) / total < 0.1)
        return usedOnly;

    double sum = static_cast<double>(summary->hiddenBytes);
    for (const auto &category : summary->categories)
        sum += static_cast<double>(category.bytes);

    if (summary->categories.empty())
        return summary->hiddenBytes == 0 ? usedOnly : std::vector<Part> { { Part::Kind::hidden(), used } };
    if (!(sum > 0))
        return usedOnly;

    std::vector<Part> parts;
    std::int64_t rank = 0;
    for (const auto &category : summary->categories) {
        if (category.bytes == 0)
            continue;
        // With used 0.6, categories of 30, 0 and 10 bytes and 20 hidden, sum is 60: rank 0 gets
        // 0.3, rank 1 gets 0.1 and hidden gets 0.2. The empty category takes no rank.
        parts.push_back({ Part::Kind::category(rank++), static_cast<double>(category.bytes) / sum * used });
    }
    if (summary->hiddenBytes > 0)
        parts.push_back({ Part::Kind::hidden(), used * static_cast<double>(summary->hiddenBytes) / sum });
    return parts;
}

} // namespace sorvik
