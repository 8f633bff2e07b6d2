#pragma once
// The engine's checkup of the computer: each check sorted into a group with what it found and the fix
// it offers, plus the history of fixes so far. Also the outcome of one applied fix.

#include "SorvikKit/records/JSONValue.h"
#include "SorvikKit/records/TaskOutcome.h"
#include "shared/text/FormatContext.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct Checkup
{
    struct Item
    {
        // Lenient: any group the app does not know is `notChecked`.
        enum class Group { worthFixing, goodToKnow, fine, notChecked };

        std::string id;
        Group group = Group::notChecked;
        std::string title;
        std::string evidence;
        std::optional<std::string> amount;
        std::optional<JSONValue> measure;
        std::optional<std::string> fix;
        bool ticked = false;
        bool admin = false;

        friend bool operator==(const Item &, const Item &) = default;
    };

    struct History
    {
        std::uint64_t sinceMs = 0;
        std::uint64_t freedBytes = 0;
        std::int64_t fixes = 0;

        json::SystemTime since() const { return json::dateFromUnixMs(static_cast<double>(sinceMs)); }
        // "Since <day>: <size> freed · <n> fixes"; the caller formats the day of `since()`.
        std::string line(std::string_view day, const FormatContext &context = {}) const;

        friend bool operator==(const History &, const History &) = default;
    };

    std::vector<Item> checks;
    std::uint64_t checkedMs = 0;
    std::optional<History> history;

    std::vector<Item> items(Item::Group group) const;
    int worthFixingCount() const;

    friend bool operator==(const Checkup &, const Checkup &) = default;
};

inline constexpr std::array<json::EnumName<Checkup::Item::Group>, 3> kCheckupGroupNames { {
    { "worth_fixing", Checkup::Item::Group::worthFixing },
    { "good_to_know", Checkup::Item::Group::goodToKnow },
    { "fine", Checkup::Item::Group::fine },
} };

struct FixOutcome
{
    std::string id;
    TaskOutcome::Result result = TaskOutcome::Result::other;
    std::optional<std::string> detail;
    std::optional<JSONValue> before;
    std::optional<JSONValue> after;

    // "before → after" for the measured values the app knows how to word; none otherwise.
    std::optional<std::string> change(const FormatContext &context = {}) const;

    friend bool operator==(const FixOutcome &, const FixOutcome &) = default;
};

void fromJson(const json::Json &j, Checkup::Item::Group &out);
void fromJson(const json::Json &j, Checkup::Item &out);
void fromJson(const json::Json &j, Checkup::History &out);
void fromJson(const json::Json &j, Checkup &out);
void fromJson(const json::Json &j, FixOutcome &out);

} // namespace sorvik
