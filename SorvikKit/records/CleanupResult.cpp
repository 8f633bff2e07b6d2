/*
 * Decodes the answer of a deletion and derives from it the texts shown afterwards. The counts, app
 * names, notes and list of leftovers are computed afresh from items at each call, mostly by
 * matching an outcome's result together with its reason through hasReason, so no derived value has
 * to be kept in step. Items skipped as in use stay out of both the skipped count and the leftover
 * list, because inUseNote covers them. Results joined by merging go through the same methods as a
 * single one.
 */
#include "SorvikKit/records/CleanupResult.h"

#include "shared/core/SaturatingSum.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"
#include "shared/volumes/DiskShortfall.h"

#include <algorithm>
#include <limits>

namespace sorvik {

namespace {

using Result = CleanupResult::Outcome::Result;

constexpr std::array<json::EnumName<Result>, 5> kResults { {
    { "deleted", Result::deleted },
    { "partial", Result::partial },
    { "skipped", Result::skipped },
    { "failed", Result::failed },
    { "refused", Result::refused },
} };

constexpr std::string_view kInUse = "in_use";
constexpr std::string_view kChangedSinceScan = "changed_since_scan";
constexpr std::string_view kNoOtherCopy = "no_other_copy";
constexpr std::string_view kCopiesChanged = "copies_changed";
constexpr std::string_view kAppearedSinceScan = "appeared_since_scan";

// Both result and kind must match, since one kind can come with different results: leftBehind
// looks for appeared_since_scan under partial and under skipped. An item without a reason doesn't
// match.
bool hasReason(const CleanupResult::Item &item, Result result, std::string_view kind)
{
    return item.outcome.result == result && item.outcome.reason && item.outcome.reason->kind == kind;
}

// The app named by an in-use detail: "in use by Mail" and "Mail is running" both give Mail.
std::string appName(std::string_view detail)
{
    constexpr std::string_view kPrefix = "in use by ";
    constexpr std::string_view kSuffix = " is running";
    if (detail.starts_with(kPrefix))
        return std::string(detail.substr(kPrefix.size()));
    if (detail.ends_with(kSuffix))
        return std::string(detail.substr(0, detail.size() - kSuffix.size()));
    // A detail in neither form is returned whole, so an unfamiliar wording still appears as a
    // name.
    return std::string(detail);
}

std::string errnoText(const std::optional<std::int32_t> &number)
{
    // An empty optional is unequal to every number, so a missing errno ends at the general text.
    if (number == 13)
        return "no permission";
    if (number == 1)
        return "locked";
    return "couldn't be deleted";
}

} // namespace

// Order matters: call it on the earlier run with the later one as argument, or the used space
// before and after comes from the wrong ends. Items are appended without a search for duplicates,
// so a path in both runs appears twice.
CleanupResult CleanupResult::merging(const CleanupResult &other) const
{
    CleanupResult merged;
    merged.freedBytes = saturatingAdd(freedBytes, other.freedBytes);
    merged.usedBeforeBytes = usedBeforeBytes;
    merged.usedAfterBytes = other.usedAfterBytes;
    merged.items = items;
    merged.items.insert(merged.items.end(), other.items.begin(), other.items.end());
    // Stays empty unless both runs measured it, because a sum with one side missing would make the
    // disk seem to have gained too little for the bytes freed.
    if (diskGainedBytes && other.diskGainedBytes)
        merged.diskGainedBytes = saturatingAdd(*diskGainedBytes, *other.diskGainedBytes);
    return merged;
}

// Partial, failed and refused items count as well as skipped ones.
int CleanupResult::skippedCount() const
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const Item &item) {
        return item.outcome.result != Result::deleted && !hasReason(item, Result::skipped, kInUse);
    }));
}

std::vector<std::string> CleanupResult::blockingApps() const
{
    std::vector<std::string> names;
    for (const auto &item : items) {
        if (!hasReason(item, Result::skipped, kInUse))
            continue;
        // The reason is present because hasReason checked it, but its detail may be missing; that
        // gives an empty name, which the next test drops.
        std::string name = appName(item.outcome.reason->detail.value_or(""));
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

std::string CleanupResult::summary(const FormatContext &context) const
{
    std::string text = "Freed " + Format::bytes(freedBytes, context);
    if (usedBeforeBytes && usedAfterBytes) {
        const std::string before = Format::bytes(*usedBeforeBytes, context);
        const std::string after = Format::bytes(*usedAfterBytes, context);
        // The formatted texts are compared, not the byte counts, so a change too small to show
        // doesn't put the same figure on both sides of the arrow.
        if (before != after)
            text += " \u00b7 used " + before + " \u2192 " + after;
    }
    if (const int skipped = skippedCount(); skipped > 0)
        text += " \u00b7 skipped " + std::to_string(skipped);
    return text;
}

std::optional<std::string> CleanupResult::inUseNote(std::string_view action) const
{
    const std::vector<std::string> apps = blockingApps();
    if (apps.empty())
        return std::nullopt;
    std::string list;
    // At most three names are spelled out and the rest become a number: five apps A to E give "A,
    // B, C +2".
    for (std::size_t i = 0; i < std::min<std::size_t>(apps.size(), 3); ++i)
        list += (i ? ", " : "") + apps[i];
    if (apps.size() > 3)
        list += " +" + std::to_string(apps.size() - 3);
    return "In use by " + list + ". Quit " + (apps.size() == 1 ? "it" : "them") + " and " + std::string(action) + ".";
}

// Gives nothing when the gain wasn't measured; otherwise DiskShortfall decides from the raw byte
// counts, and only its sentence uses the formatted ones.
std::optional<std::string> CleanupResult::shortfallNote(const FormatContext &context) const
{
    if (!diskGainedBytes || !DiskShortfall::applies(freedBytes, *diskGainedBytes))
        return std::nullopt;
    return DiskShortfall::sentence(Format::bytes(freedBytes, context), Format::bytes(*diskGainedBytes, context));
}

// Covers two causes, told apart by result and reason: skipped with no_other_copy, and refused with
// copies_changed. An item has one result, so it counts under at most one of them, and both
// sentences can appear in the same note.
std::optional<std::string> CleanupResult::keptCopiesNote() const
{
    const auto n = std::count_if(items.begin(), items.end(),
                                 [](const Item &item) { return hasReason(item, Result::skipped, kNoOtherCopy); });
    const auto changed = std::count_if(
        items.begin(), items.end(), [](const Item &item) { return hasReason(item, Result::refused, kCopiesChanged); });
    std::string note;
    if (n == 1)
        note = "Kept 1 copy, because no other copy of it is left.";
    else if (n > 1)
        note = "Kept " + std::to_string(n) + " copies, because no other copy of them is left.";
    // The other copies are still there but not as the scan saw them: they may no longer be copies at all.
    if (changed > 0) {
        note += note.empty() ? "" : " ";
        note += changed == 1 ? std::string("Kept 1 copy, because its other copies changed since the scan.")
                             : "Kept " + std::to_string(changed) +
                " copies, because their other copies changed "
                "since the scan.";
        // Added once, however many copies are affected, and left out when the only cause is that
        // no other copy is left.
        note += " Scan again, and the duplicates are looked for anew.";
    }
    if (note.empty())
        return std::nullopt;
    return note;
}

// Keeps the order of items. Inside the switch, continue acts on the loop and leaves the item out,
// while break only ends the switch and leads to the line being added below.
std::vector<CleanupResult::LeftBehind> CleanupResult::leftBehind() const
{
    std::vector<LeftBehind> lines;
    for (const auto &item : items) {
        const auto &outcome = item.outcome;
        std::string reason;
        switch (outcome.result) {
        case Result::deleted:
            continue;
        case Result::partial:
            reason = "partly deleted, " +
                (hasReason(item, Result::partial, kAppearedSinceScan) ? std::string("new files appeared in it")
                                                                      : errnoText(outcome.errorNumber));
            break;
        case Result::skipped:
            if (hasReason(item, Result::skipped, kAppearedSinceScan)) {
                reason = "new files appeared in it";
                break;
            }
            // Items skipped for other reasons get no line here; those in use and those without
            // another copy are reported by inUseNote and keptCopiesNote.
            if (!hasReason(item, Result::skipped, kChangedSinceScan))
                continue;
            reason = "changed since it was listed";
            break;
        case Result::failed:
            reason = errnoText(outcome.errorNumber);
            break;
        case Result::refused:
            reason = "not allowed";
            break;
        }
        lines.push_back({ PathText::shownName(item.path.display), std::move(reason) });
    }
    return lines;
}

void fromJson(const json::Json &j, CleanupResult::Reason &out)
{
    // The bare string carries only the kind. Clearing the detail matters when decoding into an
    // object already in use, which would otherwise keep its old detail beside the new kind.
    if (j.is_string()) {
        out.kind = j.get<std::string>();
        out.detail.reset();
        return;
    }
    if (!j.is_object())
        json::fail(std::string("reason: expected a string or an object, found ") + json::typeName(j));
    out.kind = json::required<std::string>(j, "kind");
    out.detail = json::optional<std::string>(j, "detail");
}

void fromJson(const json::Json &j, CleanupResult::Outcome::Result &out)
{
    // No fallback is passed, unlike for the checkup's groups, so an unfamiliar result isn't passed
    // off as one of the five known outcomes.
    out = json::strictEnum(j, kResults);
}

void fromJson(const json::Json &j, CleanupResult::Outcome &out)
{
    json::requireObject(j, "CleanupResult.Outcome");
    out.result = json::required<Result>(j, "result");
    out.bytes = json::optional<std::uint64_t>(j, "bytes");
    out.reason = json::optional<CleanupResult::Reason>(j, "reason");
    out.error = json::optional<std::string>(j, "error");
    out.errorNumber = json::optional<std::int32_t>(j, "errno");
}

void fromJson(const json::Json &j, CleanupResult::Item &out)
{
    json::requireObject(j, "CleanupResult.Item");
    out.path = json::required<PathValue>(j, "path");
    out.rule = json::optional<std::string>(j, "rule");
    out.outcome = json::required<CleanupResult::Outcome>(j, "outcome");
}

void fromJson(const json::Json &j, CleanupResult &out)
{
    json::requireObject(j, "CleanupResult");
    out.freedBytes = json::required<std::uint64_t>(j, "freed_bytes");
    // These three figures are optional, and missing is not the same as zero: without them summary
    // omits the used space and shortfallNote gives nothing.
    out.usedBeforeBytes = json::optional<std::uint64_t>(j, "used_before_bytes");
    out.usedAfterBytes = json::optional<std::uint64_t>(j, "used_after_bytes");
    out.diskGainedBytes = json::optional<std::uint64_t>(j, "disk_gained_bytes");
    out.items = json::required<std::vector<CleanupResult::Item>>(j, "items");
}

} // namespace sorvik
