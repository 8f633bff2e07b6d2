#pragma once
// The largest files or folders of the saved scan that pass a set of filters, and the filters
// themselves: the app turns them into the `large` command's arguments, the engine echoes them back.

#include "SorvikKit/records/PathValue.h"
#include "SorvikKit/records/Safety.h"
#include "shared/text/FormatContext.h"
#include "shared/core/JsonDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct LargeFilters
{
    // How long ago an item was last opened or modified, in days; `anyTime` filters nothing.
    enum class Age { anyTime = 0, oneMonth = 30, threeMonths = 90, sixMonths = 182, oneYear = 365, twoYears = 730 };
    static constexpr std::array<Age, 6> kAllAges { Age::anyTime,   Age::oneMonth, Age::threeMonths,
                                                   Age::sixMonths, Age::oneYear,  Age::twoYears };

    bool folders = false;
    std::uint64_t minSize = 0;
    Age notOpened = Age::anyTime;
    Age notModified = Age::anyTime;

    static LargeFilters defaults() { return { false, 100'000'000, Age::anyTime, Age::anyTime }; }
    static const std::vector<std::uint64_t> &sizeChoices();

    static std::optional<Age> ageFromDays(std::int64_t days);
    static std::string_view title(Age age);
    static std::optional<std::string_view> period(Age age);
    static std::optional<int> days(Age age);

    // `large` and its filter options, scope arguments excluded.
    std::vector<std::string> arguments(std::int64_t limit) const;
    // The sentence shown when no item passes these filters.
    std::string emptyMessage(const FormatContext &context = {}) const;

    friend bool operator==(const LargeFilters &, const LargeFilters &) = default;
};

struct LargeRule
{
    std::string id;
    std::string title;
    std::optional<std::string> tool;
    Safety safety = Safety::review;

    friend bool operator==(const LargeRule &, const LargeRule &) = default;
};

struct LargeItem
{
    enum class Kind { file, folder };

    PathValue path;
    Kind kind = Kind::file;
    std::uint64_t allocatedBytes = 0;
    std::optional<json::SystemTime> modified;
    std::optional<json::SystemTime> opened;
    bool selectable = false;
    std::optional<LargeRule> rule;
    // Its storage is shared with another copy (a reflink or a snapshot): deleting it frees nothing
    // while that copy stays.
    bool sharesStorage = false;

    const std::string &id() const { return path.display; }
    friend bool operator==(const LargeItem &, const LargeItem &) = default;
};

inline constexpr std::array<json::EnumName<LargeItem::Kind>, 2> kLargeItemKindNames { {
    { "file", LargeItem::Kind::file },
    { "folder", LargeItem::Kind::folder },
} };

// Whether folders in this answer carry open dates; any word but "spotlight" means they do not.
enum class FolderOpenedDates { spotlight, unavailable };

struct LargeItems
{
    struct Total
    {
        std::uint64_t count = 0;
        std::uint64_t allocatedBytes = 0;
        friend bool operator==(const Total &, const Total &) = default;
    };

    std::vector<LargeItem> items;
    Total total;
    std::uint64_t truncated = 0; // how many passing items the limit left out
    LargeFilters filters;
    std::vector<PathValue> places;
    std::optional<FolderOpenedDates> folderOpenedDates;

    friend bool operator==(const LargeItems &, const LargeItems &) = default;
};

void fromJson(const json::Json &j, LargeFilters &out);
void fromJson(const json::Json &j, LargeRule &out);
void fromJson(const json::Json &j, LargeItem::Kind &out);
void fromJson(const json::Json &j, LargeItem &out);
void fromJson(const json::Json &j, FolderOpenedDates &out);
void fromJson(const json::Json &j, LargeItems::Total &out);
void fromJson(const json::Json &j, LargeItems &out);

} // namespace sorvik
