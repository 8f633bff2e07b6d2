/*
 * Turns large-item filters into engine arguments and into the sentence for an empty result, and
 * decodes the engine's answer, which carries the filters back. The values of Age are day counts,
 * so days() can send them as they are and ageFromDays() maps them back. A day count that matches
 * no Age decodes as anyTime, so echoed filters can differ from what the engine applied.
 */
#include "SorvikKit/records/LargeItems.h"

#include "shared/text/Format.h"

namespace sorvik {

// Ascending byte counts, built on the first call and shared by reference afterwards. They include
// the minimum set by defaults(), but nothing here limits minSize to them: decoding accepts other
// values.
const std::vector<std::uint64_t> &LargeFilters::sizeChoices()
{
    static const std::vector<std::uint64_t> kChoices { 50'000'000, 100'000'000, 500'000'000, 1'000'000'000,
                                                       5'000'000'000 };
    return kChoices;
}

std::optional<LargeFilters::Age> LargeFilters::ageFromDays(std::int64_t days)
{
    for (Age age : kAllAges) {
        // The match is exact: 182 gives sixMonths, 180 gives nothing. Widening the enum instead of
        // narrowing days keeps a huge count from being cut down to a valid one.
        if (static_cast<std::int64_t>(age) == days)
            return age;
    }
    return std::nullopt;
}

std::string_view LargeFilters::title(Age age)
{
    switch (age) {
    case Age::anyTime:
        return "Any time";
    case Age::oneMonth:
        return "Over 1 month ago";
    case Age::threeMonths:
        return "Over 3 months ago";
    case Age::sixMonths:
        return "Over 6 months ago";
    case Age::oneYear:
        return "Over 1 year ago";
    case Age::twoYears:
        return "Over 2 years ago";
    }
    // Reached only by a value cast to Age that is none of its enumerators.
    return "Any time";
}

// Wording made to stand between "over" and "ago" in emptyMessage, unlike title(), which is
// complete by itself.
std::optional<std::string_view> LargeFilters::period(Age age)
{
    switch (age) {
    case Age::anyTime:
        return std::nullopt;
    case Age::oneMonth:
        return "a month";
    case Age::threeMonths:
        return "3 months";
    case Age::sixMonths:
        return "6 months";
    case Age::oneYear:
        return "a year";
    case Age::twoYears:
        return "2 years";
    }
    return std::nullopt;
}

std::optional<int> LargeFilters::days(Age age)
{
    // anyTime has the value 0; returning nothing makes arguments() leave the option out instead of
    // sending a limit of 0 days.
    if (age == Age::anyTime)
        return std::nullopt;
    return static_cast<int>(age);
}

// The defaults with a limit of 50 give `large --min-size 100000000 --limit 50`; choosing sixMonths
// for notOpened puts `--not-opened 182` before `--limit`. The minimum size is sent even when it is
// 0.
std::vector<std::string> LargeFilters::arguments(std::int64_t limit) const
{
    std::vector<std::string> args { "large" };
    if (folders)
        args.push_back("--folders");
    args.push_back("--min-size");
    args.push_back(std::to_string(minSize));
    if (auto d = days(notOpened)) {
        args.push_back("--not-opened");
        args.push_back(std::to_string(*d));
    }
    if (auto d = days(notModified)) {
        args.push_back("--not-modified");
        args.push_back(std::to_string(*d));
    }
    args.push_back("--limit");
    args.push_back(std::to_string(limit));
    return args;
}

std::string LargeFilters::emptyMessage(const FormatContext &context) const
{
    std::string text = folders ? "No folders" : "No files";
    if (minSize > 0)
        text += " over " + Format::bytes(minSize, context);
    const auto opened = period(notOpened);
    if (opened)
        text += " opened over " + std::string(*opened) + " ago";
    // The joining word depends on whether an opened part came before. With no minimum size,
    // sixMonths opened and oneYear modified, files read "No files opened over 6 months ago and
    // modified over a year ago."
    if (const auto modified = period(notModified))
        text += std::string(opened ? " and modified" : " modified") + " over " + std::string(*modified) + " ago";
    return text + ".";
}

void fromJson(const json::Json &j, LargeFilters &out)
{
    json::requireObject(j, "LargeFilters");
    // A missing key and a day count outside the Age values, such as 45, both become anyTime.
    auto age = [&j](std::string_view key) {
        const auto daysValue = json::optional<std::int64_t>(j, key);
        return daysValue ? LargeFilters::ageFromDays(*daysValue).value_or(LargeFilters::Age::anyTime)
                         : LargeFilters::Age::anyTime;
    };
    out.folders = json::required<bool>(j, "folders");
    out.minSize = json::required<std::uint64_t>(j, "min_size_bytes");
    out.notOpened = age("not_opened_days");
    out.notModified = age("not_modified_days");
}

void fromJson(const json::Json &j, LargeRule &out)
{
    json::requireObject(j, "LargeRule");
    out.id = json::required<std::string>(j, "id");
    out.title = json::required<std::string>(j, "title");
    out.tool = json::optional<std::string>(j, "tool");
    out.safety = json::required<Safety>(j, "safety");
}

void fromJson(const json::Json &j, LargeItem::Kind &out)
{
    // No fallback is passed, because Kind has no case for a word other than "file" or "folder".
    out = json::strictEnum(j, kLargeItemKindNames);
}

void fromJson(const json::Json &j, LargeItem &out)
{
    json::requireObject(j, "LargeItem");
    // A missing time stays empty and is not read as 0, which would be a real date in 1970. The
    // milliseconds pass through a double, which is exact for whole numbers up to 2^53.
    auto date = [&j](std::string_view key) -> std::optional<json::SystemTime> {
        const auto ms = json::optional<std::int64_t>(j, key);
        if (!ms)
            return std::nullopt;
        return json::dateFromUnixMs(static_cast<double>(*ms));
    };
    out.path = json::required<PathValue>(j, "path");
    out.kind = json::required<LargeItem::Kind>(j, "kind");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.modified = date("modified_unix_ms");
    out.opened = date("opened_unix_ms");
    out.selectable = json::required<bool>(j, "selectable");
    // An answer without this key is read as not sharing storage.
    out.sharesStorage = json::optional<bool>(j, "shares_storage").value_or(false);
    out.rule = json::optional<LargeRule>(j, "rule");
}

void fromJson(const json::Json &j, FolderOpenedDates &out)
{
    std::string raw;
    json::read(j, raw);
    out = raw == "spotlight" ? FolderOpenedDates::spotlight : FolderOpenedDates::unavailable;
}

void fromJson(const json::Json &j, LargeItems::Total &out)
{
    json::requireObject(j, "LargeItems.Total");
    out.count = json::required<std::uint64_t>(j, "count");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
}

void fromJson(const json::Json &j, LargeItems &out)
{
    json::requireObject(j, "LargeItems");
    out.items = json::required<std::vector<LargeItem>>(j, "items");
    out.total = json::required<LargeItems::Total>(j, "total");
    out.truncated = json::required<std::uint64_t>(j, "truncated");
    out.filters = json::required<LargeFilters>(j, "filters");
    out.places = json::required<std::vector<PathValue>>(j, "places");
    // Three outcomes are kept apart: no key leaves this empty, "spotlight" means folders carry
    // open dates, and other words mean unavailable.
    out.folderOpenedDates = json::optional<FolderOpenedDates>(j, "folder_opened_dates");
}

} // namespace sorvik
