/*
 * Decodes the engine's search answer and words parts of it for display. The top-level overload
 * reads the list of hits, the totals and the search statistics, each through its own overload.
 * Decoding is strict about the keys it requires but tolerant of unknown type and kind words, so a
 * new word does not cost the whole answer. The text methods work only on the decoded fields and
 * the given format context.
 */
#include "SorvikKit/records/SearchResults.h"

#include "shared/text/Format.h"
#include "shared/text/IcuSupport.h"

namespace sorvik {

namespace {

constexpr std::array<json::EnumName<SearchItem::ItemType>, 4> kItemTypeNames { {
    { "file", SearchItem::ItemType::file },
    { "folder", SearchItem::ItemType::folder },
    { "package", SearchItem::ItemType::package },
    { "symlink", SearchItem::ItemType::symlink },
} };

// Pairs [lo, hi] with hi not below lo become ranges; other shapes are dropped, non-integers fail.
std::vector<SearchItem::MatchRange> matchRanges(const json::Json &item)
{
    // [3, 7] is kept, and so is the empty [5, 5]; [7, 3] and [1, 2, 3] are skipped without failing
    // the item. The order sent is preserved, and nothing is merged.
    const auto pairs = json::required<std::vector<std::vector<std::int64_t>>>(item, "match");
    std::vector<SearchItem::MatchRange> ranges;
    for (const auto &pair : pairs) {
        if (pair.size() == 2 && pair[1] >= pair[0])
            ranges.push_back({ pair[0], pair[1] });
    }
    return ranges;
}

} // namespace

std::string SearchItem::kindText() const
{
    switch (type) {
    case ItemType::file:
        // A file of kind "other" reads the same as one with no kind: "File". A package below shows
        // its kind's title whatever the kind is.
        return kind && *kind != FileKind::other ? std::string(title(*kind)) : "File";
    case ItemType::folder:
        return "Folder";
    case ItemType::package:
        return kind ? std::string(title(*kind)) : "Package";
    case ItemType::symlink:
        return "Symbolic link";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so every listed
    // type returns above.
    return "File";
}

std::string SearchResults::searchedEntriesText(const FormatContext &context) const
{
    const std::uint64_t n = searched.entries;
    // 12,480 is written out in full, 1,500,000 becomes "1.5 million items" and 25,300,000 becomes
    // "25 million items": the decimal is dropped from ten million on.
    if (n < 1'000'000)
        return Format::items(n, context);
    return icu_support::fixed(static_cast<double>(n) / 1e6, context, n < 10'000'000 ? 1 : 0) + " million items";
}

std::optional<std::string> SearchResults::truncationNote(const FormatContext &context) const
{
    if (truncated == 0)
        return std::nullopt;
    // The number shown is how many hits are listed, not how many were left out; the truncated
    // count only decides whether there is a note.
    return "Showing the first " + Format::number(items.size(), context) + ". Add words or filters to narrow it.";
}

void fromJson(const json::Json &j, SearchItem &out)
{
    json::requireObject(j, "SearchItem");
    out.path = json::required<PathValue>(j, "path");
    out.name = json::required<PathValue>(j, "name");
    // The key is looked up by hand to separate two cases: a missing type fails the item, while an
    // unknown word is taken as a file.
    const auto *type = json::find(j, "type");
    if (!type)
        json::fail("missing key \"type\"");
    out.type = json::lenientEnum(*type, kItemTypeNames, SearchItem::ItemType::file);
    // An unknown kind word is no kind, not a failure.
    const auto kindWord = json::optional<std::string>(j, "kind");
    out.kind = kindWord ? fileKindFromRaw(*kindWord) : std::nullopt;
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.files = json::optional<std::uint64_t>(j, "files");
    // Signed, unlike the byte counts, so times before 1970 can be negative. An absent key leaves
    // the item without a date.
    const auto ms = json::optional<std::int64_t>(j, "modified_unix_ms");
    out.modified = ms ? std::optional(json::dateFromUnixMs(static_cast<double>(*ms))) : std::nullopt;
    out.match = matchRanges(j);
    out.shared = json::required<bool>(j, "shared");
    out.selectable = json::required<bool>(j, "selectable");
    out.sharesStorage = json::optional<bool>(j, "shares_storage").value_or(false);
}

void fromJson(const json::Json &j, SearchResults::Total &out)
{
    json::requireObject(j, "SearchResults.Total");
    out.count = json::required<std::uint64_t>(j, "count");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
}

void fromJson(const json::Json &j, SearchResults::Searched &out)
{
    json::requireObject(j, "SearchResults.Searched");
    out.entries = json::required<std::uint64_t>(j, "entries");
    out.unreadableFolders = json::required<std::uint64_t>(j, "unreadable_folders");
    out.elapsedMs = json::required<std::uint64_t>(j, "elapsed_ms");
}

void fromJson(const json::Json &j, SearchResults &out)
{
    json::requireObject(j, "SearchResults");
    out.items = json::required<std::vector<SearchItem>>(j, "items");
    out.total = json::required<SearchResults::Total>(j, "total");
    out.truncated = json::required<std::uint64_t>(j, "truncated");
    out.insidePackages = json::required<std::uint64_t>(j, "inside_packages");
    out.searched = json::required<SearchResults::Searched>(j, "searched");
}

} // namespace sorvik
