#pragma once
// The order in which the Trash review sheet lists the items of each Trash folder, and its stored form
// (the preference "TrashReviewSort").

#include "SorvikKit/records/TrashListing.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sorvik {

struct TrashSort
{
    enum class Key { size, date, name };
    static constexpr std::string_view kPreference = "TrashReviewSort";

    Key key = Key::size;

    // "size", "date" or "name"; any other text (a different letter case too) is none.
    static std::optional<TrashSort> fromRaw(std::string_view raw);
    // The stored choice, size when it is absent or unknown.
    static TrashSort stored(std::string_view raw) { return fromRaw(raw).value_or(TrashSort {}); }
    std::string_view rawValue() const;

    // Largest first / latest trashed first (undated last) / by name; ties fall to the name order, which
    // compares case-insensitively in the user's language and then by code points.
    std::vector<TrashListing::Trash::Item> sorted(std::vector<TrashListing::Trash::Item> items) const;

    bool operator==(const TrashSort &) const = default;
};

} // namespace sorvik
