/*
 * Decodes the engine's findings and condenses them into categories for a widget summary.
 * uniqueSafeFindings filters the findings, drops repeated paths and groups the rest by category;
 * cleanCategory then turns each group into a title, a byte total and its three largest names.
 * Paths, categories and names are compared in composed Unicode form, while the texts handed on
 * keep the spelling that came first. The word tables at the top serve both directions, reading
 * JSON and giving raw values.
 */
#include "SorvikKit/records/FindingsResult.h"

#include "SorvikKit/records/UnicodeText.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace sorvik {

namespace {

constexpr std::array<json::EnumName<Finding::Kind>, 3> kKinds { {
    { "folder", Finding::Kind::folder },
    { "file", Finding::Kind::file },
    { "other", Finding::Kind::other },
} };

// The enumerator is delete_ because delete is a C++ keyword; the engine's word has no underscore
// at its end.
constexpr std::array<json::EnumName<Finding::Cleanup::Kind>, 3> kCleanupKinds { {
    { "delete", Finding::Cleanup::Kind::delete_ },
    { "delete_contents", Finding::Cleanup::Kind::deleteContents },
    { "other", Finding::Cleanup::Kind::other },
} };

struct CategoryTitle
{
    std::string_view category;
    std::string_view title;
};

// Holds titles the fallback in categoryTitle can't produce: "app_cache" would come out as "App
// cache", and "ai_agents" would lose the capital I.
constexpr std::array<CategoryTitle, 7> kCategoryTitles { {
    { "developer", "Developer" },
    { "ai_agents", "AI agents" },
    { "app_cache", "App caches" },
    { "logs", "Logs" },
    { "installers", "Installers" },
    { "device_backups", "Device backups" },
    { "trash", "Trash" },
} };

} // namespace

std::string_view rawValue(Finding::Kind kind)
{
    return json::enumRaw(kind, kKinds);
}

std::string_view rawValue(Finding::Cleanup::Kind kind)
{
    return json::enumRaw(kind, kCleanupKinds);
}

void fromJson(const json::Json &j, Finding::Kind &out)
{
    // A word the table lacks becomes other, so a kind this code doesn't know doesn't cost the
    // whole answer. The cleanup kind below works the same way.
    out = json::lenientEnum(j, kKinds, Finding::Kind::other);
}

void fromJson(const json::Json &j, Finding::Cleanup::Kind &out)
{
    out = json::lenientEnum(j, kCleanupKinds, Finding::Cleanup::Kind::other);
}

void fromJson(const json::Json &j, Finding::Cleanup &out)
{
    json::requireObject(j, "Finding.Cleanup");
    out.kind = json::required<Finding::Cleanup::Kind>(j, "kind");
}

void fromJson(const json::Json &j, Finding &out)
{
    json::requireObject(j, "Finding");
    out.path = json::required<PathValue>(j, "path");
    out.rule = json::required<std::string>(j, "rule");
    out.title = json::required<std::string>(j, "title");
    out.category = json::required<std::string>(j, "category");
    out.safety = json::required<Safety>(j, "safety");
    out.tool = json::optional<std::string>(j, "tool");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.explanation = json::required<std::string>(j, "explanation");
    out.regenerates = json::optional<std::string>(j, "regenerates");
    out.cleanup = json::required<Finding::Cleanup>(j, "cleanup");
    out.kind = json::required<Finding::Kind>(j, "kind");
    out.excluded = json::optionalOr<bool>(j, "excluded", false);
}

void fromJson(const json::Json &j, FindingsResult::Total &out)
{
    json::requireObject(j, "FindingsResult.Total");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.count = json::required<std::uint64_t>(j, "count");
}

void fromJson(const json::Json &j, FindingsResult::Totals &out)
{
    json::requireObject(j, "FindingsResult.Totals");
    out.safe = json::required<FindingsResult::Total>(j, "safe");
    out.excluded = json::optionalOr<FindingsResult::Total>(j, "excluded", {});
    out.review = json::required<FindingsResult::Total>(j, "review");
    out.keep = json::required<FindingsResult::Total>(j, "keep");
}

void fromJson(const json::Json &j, FindingsResult &out)
{
    json::requireObject(j, "FindingsResult");
    out.findings = json::required<std::vector<Finding>>(j, "findings");
    out.totals = json::required<FindingsResult::Totals>(j, "totals");
    out.truncated = json::required<std::uint64_t>(j, "truncated");
}

std::string categoryTitle(std::string_view category)
{
    for (const auto &entry : kCategoryTitles) {
        if (entry.category == category)
            return std::string(entry.title);
    }
    // For a category outside the table, "old_builds" becomes "old builds" and then "Old builds".
    std::string spaced(category);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return unicode::capitalisedFirst(spaced);
}

std::vector<WidgetSummary::CleanCategory> uniqueSafeFindings(const std::vector<Finding> &findings,
                                                             const FindingName &name)
{
    // Texts that are canonically equivalent are the same path or the same category.
    std::set<std::string> seenPaths;
    std::vector<std::string> order; // categories by first appearance
    std::map<std::string, std::string> categoryOf; // composed key -> category as first sent
    std::map<std::string, std::vector<Finding>> groups;
    for (const auto &finding : findings) {
        // This must run before the path is recorded. Otherwise an excluded finding would claim its
        // path and hide a later safe one for the same place.
        if (finding.safety != Safety::safe || finding.excluded)
            continue;
        // The first finding for a path wins, so a place matched by two rules has its bytes counted
        // once, in the category of the first.
        if (!seenPaths.insert(unicode::composed(finding.path.display)).second)
            continue;
        // An accented letter can be one code point or a letter plus a combining mark; composing
        // makes both spellings land in one group.
        const std::string key = unicode::composed(finding.category);
        if (!groups.contains(key)) {
            order.push_back(key);
            categoryOf.emplace(key, finding.category);
        }
        groups[key].push_back(finding);
    }

    std::vector<WidgetSummary::CleanCategory> categories;
    // Each key in order was put into both maps above, so these lookups don't insert empty entries.
    for (const auto &key : order)
        categories.push_back(cleanCategory(categoryOf[key], groups[key], name));
    // Largest first, then by label. Two categories can still tie on both, since "a_b" and "a b"
    // share the title "A b"; the stable sort then leaves them in order of first appearance.
    std::stable_sort(categories.begin(), categories.end(), [](const auto &a, const auto &b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        return unicode::composed(a.label) < unicode::composed(b.label);
    });
    return categories;
}

// Merges findings that share a name, then ranks the names by size. Two findings named "Cache" of
// 10 and 20 bytes become one entry of 30, which ranks above a single "Logs" of 25.
WidgetSummary::CleanCategory cleanCategory(const std::string &id, const std::vector<Finding> &findings,
                                           const FindingName &name)
{
    struct Named
    {
        std::string key; // composed, for equality and order
        std::string text; // as the naming rule first gave it
        std::uint64_t bytes = 0;
    };
    std::vector<Named> named;
    std::map<std::string, std::size_t> indexOf;
    std::uint64_t total = 0;
    for (const auto &finding : findings) {
        total = saturatingAdd(total, finding.allocatedBytes);
        std::string text = name(finding);
        std::string key = unicode::composed(text);
        // The map stores the index the new entry is about to get, so the push_back must follow
        // directly. It also keeps its own copy of the key, which leaves the local one free to be
        // moved.
        auto [it, added] = indexOf.try_emplace(key, named.size());
        if (added)
            named.push_back(Named { std::move(key), std::move(text), 0 });
        // Taken after the push_back, which may move the vector's elements and leave an earlier
        // reference dangling.
        Named &entry = named[it->second];
        entry.bytes = saturatingAdd(entry.bytes, finding.allocatedBytes);
    }
    // Sorting makes the indexes in indexOf stale, so the map must not be used from here on. Keys
    // are unique, so the order is fully determined without a stable sort.
    std::sort(named.begin(), named.end(), [](const Named &a, const Named &b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        return a.key < b.key;
    });

    WidgetSummary::CleanCategory category;
    category.id = id;
    category.label = categoryTitle(id);
    category.bytes = total;
    // Counts findings, not names: five findings under two names give a count of 5.
    category.count = findings.size();
    for (std::size_t i = 0; i < named.size() && i < 3; ++i)
        category.names.push_back(named[i].text);
    // Five names give three shown and 2 here. The size is unsigned, so subtracting without the
    // check would wrap for fewer than three names.
    category.moreNames = named.size() > 3 ? static_cast<int>(named.size() - 3) : 0;
    return category;
}

} // namespace sorvik
