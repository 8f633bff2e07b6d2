/*
 * Converts the scan summary between its JSON form and the structs. Reading goes field by field
 * through the nested overloads, and texts and lists are cut to the display limits on the way in,
 * so a reader need not trust the size of what the file holds. Writing emits the structs as they
 * are and applies none of those limits. The two optional sections are left out of the output when
 * unset, which keeps "not recorded" apart from "recorded but empty".
 */
#include "shared/files/WidgetSummary.h"

#include "shared/files/FileDates.h"
#include "shared/text/ShownText.h"

#include <cstdint>

namespace sorvik {

using json::Json;
using json::optional;
using json::required;

namespace {

// What any reader shows at most; a file holding more is cut when it is read.
constexpr std::size_t kMostCategories = 12;
constexpr std::size_t kMostCleanCategories = 40;
constexpr std::size_t kMostNames = 3;

} // namespace

void fromJson(const Json &j, WidgetSummary::Category &out)
{
    json::requireObject(j, "Category");
    out.id = required<std::string>(j, "id");
    out.label = required<std::string>(j, "label");
    out.bytes = required<std::uint64_t>(j, "bytes");
    ShownText::bound(out.label);
}

// Keeps at most three names, and moves the number dropped into moreNames so that the total stays
// right. With five names and a moreNames of 2, extra is 2, three names remain and moreNames
// becomes 4.
void fromJson(const Json &j, WidgetSummary::CleanCategory &out)
{
    json::requireObject(j, "CleanCategory");
    out.id = required<std::string>(j, "id");
    out.label = required<std::string>(j, "label");
    out.bytes = required<std::uint64_t>(j, "bytes");
    out.count = required<std::uint64_t>(j, "count");
    out.names = required<std::vector<std::string>>(j, "names");
    out.moreNames = required<std::int64_t>(j, "moreNames");
    ShownText::bound(out.label);
    // Names beyond those shown are counted, not listed.
    if (out.names.size() > kMostNames) {
        // Must be computed before the list is cut below, since the original length is lost then.
        const auto extra = static_cast<std::int64_t>(out.names.size() - kMostNames);
        // Compares against the maximum minus extra rather than adding first, because signed
        // overflow is undefined; a sum past the maximum stays at INT64_MAX.
        out.moreNames = out.moreNames > INT64_MAX - extra ? INT64_MAX : out.moreNames + extra;
        ShownText::bound(out.names, kMostNames);
    }
    // Runs after the cut, so only names that are kept are bounded.
    for (auto &name : out.names)
        ShownText::bound(name);
}

void fromJson(const Json &j, WidgetSummary::Trash &out)
{
    json::requireObject(j, "Trash");
    out.bytes = required<std::uint64_t>(j, "bytes");
    out.count = required<std::uint64_t>(j, "count");
    out.checkedAt = filedate::requiredDate(j, "checkedAt");
}

// The schema number is stored but not compared with currentSchema here, so a caller that cares
// about it has to check it.
void fromJson(const Json &j, WidgetSummary &out)
{
    json::requireObject(j, "WidgetSummary");
    out.schema = required<std::int64_t>(j, "schema");
    out.scannedAt = filedate::requiredDate(j, "scannedAt");
    out.volumeName = required<std::string>(j, "volumeName");
    ShownText::bound(out.volumeName);
    out.totalBytes = required<std::uint64_t>(j, "totalBytes");
    out.usedBytes = required<std::uint64_t>(j, "usedBytes");
    out.freeBytes = required<std::uint64_t>(j, "freeBytes");
    out.hiddenBytes = required<std::uint64_t>(j, "hiddenBytes");
    out.categories = required<std::vector<WidgetSummary::Category>>(j, "categories");
    // The excess categories go without a trace: unlike the names of a clean category, nothing
    // counts them.
    ShownText::bound(out.categories, kMostCategories);
    out.safeBytes = required<std::uint64_t>(j, "safeBytes");
    out.safeCount = required<std::uint64_t>(j, "safeCount");
    out.cleanCategories = optional<std::vector<WidgetSummary::CleanCategory>>(j, "cleanCategories");
    if (out.cleanCategories)
        ShownText::bound(*out.cleanCategories, kMostCleanCategories);
    out.trash = optional<WidgetSummary::Trash>(j, "trash");
}

// Uses ordered_json so that keys appear in the order they are assigned here. Key names must match
// those the fromJson overloads ask for.
nlohmann::ordered_json toJson(const WidgetSummary &s)
{
    nlohmann::ordered_json categories = nlohmann::ordered_json::array();
    for (const auto &c : s.categories)
        categories.push_back(nlohmann::ordered_json { { "id", c.id }, { "label", c.label }, { "bytes", c.bytes } });

    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["schema"] = s.schema;
    // Dates are written as seconds through the same filedate helpers that the reading side uses.
    out["scannedAt"] = filedate::toSeconds(s.scannedAt);
    out["volumeName"] = s.volumeName;
    out["totalBytes"] = s.totalBytes;
    out["usedBytes"] = s.usedBytes;
    out["freeBytes"] = s.freeBytes;
    out["hiddenBytes"] = s.hiddenBytes;
    out["categories"] = std::move(categories);
    out["safeBytes"] = s.safeBytes;
    out["safeCount"] = s.safeCount;
    // An engaged but empty list is still written, as an empty array; only an unset one omits the
    // key.
    if (s.cleanCategories) {
        nlohmann::ordered_json clean = nlohmann::ordered_json::array();
        for (const auto &c : *s.cleanCategories) {
            clean.push_back(nlohmann::ordered_json { { "id", c.id },
                                                     { "label", c.label },
                                                     { "bytes", c.bytes },
                                                     { "count", c.count },
                                                     { "names", c.names },
                                                     { "moreNames", c.moreNames } });
        }
        out["cleanCategories"] = std::move(clean);
    }
    if (s.trash) {
        out["trash"] = nlohmann::ordered_json { { "bytes", s.trash->bytes },
                                                { "count", s.trash->count },
                                                { "checkedAt", filedate::toSeconds(s.trash->checkedAt) } };
    }
    return out;
}

} // namespace sorvik
