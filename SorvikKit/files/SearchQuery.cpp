/*
 * Turns a file search into engine arguments, display titles and a stored JSON form, and reads that
 * form back. Three constant tables tie the modification, location and sort enumerators to their
 * raw strings; the forward conversions index them by enumerator value, so table order and enum
 * order must stay in step. The argument path starts at terms(), which cuts the typed text into
 * words, and then adds the filters that are away from their defaults. Decoding goes through
 * caseKey, which picks the one case present in a kind or location object.
 */
#include "SorvikKit/files/SearchQuery.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>

namespace sorvik {
namespace {

using Kind = SearchQuery::Kind;
using Location = SearchQuery::Location;
using Modified = SearchQuery::Modified;
using Size = SearchQuery::Size;
using Sort = SearchQuery::Sort;

// One row per Modified value: raw is the stored form, while option and days become two separate
// engine arguments.
struct ModifiedInfo
{
    Modified modified;
    std::string_view raw;
    std::string_view title;
    std::string_view option; // empty for any
    std::string_view days;
};

// info() indexes this by the numeric value of Modified, so rows must keep the order of the enum.
// For example, notInYear has the value 5 and finds the sixth row, which gives --not-modified 365.
constexpr std::array<ModifiedInfo, 7> kModifiedInfo { {
    { Modified::any, "any", "Any time", "", "" },
    { Modified::today, "today", "Today", "--modified-within", "1" },
    { Modified::week, "week", "Last 7 days", "--modified-within", "7" },
    { Modified::month, "month", "Last 30 days", "--modified-within", "30" },
    { Modified::notIn6Months, "notIn6Months", "Not in 6 months", "--not-modified", "182" },
    { Modified::notInYear, "notInYear", "Not in a year", "--not-modified", "365" },
    { Modified::notIn2Years, "notIn2Years", "Not in 2 years", "--not-modified", "730" },
} };

// Rows follow Location::Case, whose values index this table in encodeLocation. The folder case has
// no row because it carries a path.
constexpr std::array<std::pair<Location::Case, std::string_view>, 5> kNamedLocations { {
    { Location::Case::everywhere, "everywhere" },
    { Location::Case::home, "home" },
    { Location::Case::desktop, "desktop" },
    { Location::Case::documents, "documents" },
    { Location::Case::downloads, "downloads" },
} };

// In the order of Sort: rawValue indexes by the enumerator and sortFromRaw casts the position
// back.
constexpr std::array<std::string_view, 4> kSortRaw { "best", "size", "name", "modified" };

const ModifiedInfo &info(Modified modified)
{
    return kModifiedInfo[static_cast<std::size_t>(modified)];
}

// The last component of a path read as a file path: trailing separators do not count.
std::string lastComponent(std::string_view path)
{
    // Stopping at one character keeps the root itself: "/a/b//" shrinks to "/a/b" and gives "b",
    // while "//" shrinks to "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// ---- stored form ----

// The one case key of a case object among the names given; anything else is a decoding error.
std::string caseKey(const json::Json &object, std::initializer_list<std::string_view> names, std::string_view what)
{
    json::requireObject(object, what);
    std::optional<std::string> found;
    for (const auto name : names) {
        const auto *value = json::find(object, name);
        if (!value)
            continue;
        // Two known cases in one object are ambiguous, so {"any": {}, "folders": {}} is rejected
        // instead of the first name winning.
        if (found)
            json::fail(std::string(what) + ": more than one case");
        json::requireObject(*value, what);
        found = std::string(name);
    }
    if (!found)
        json::fail(std::string(what) + ": no case");
    return *found;
}

Kind decodeKind(const json::Json &j)
{
    const auto key = caseKey(j, { "any", "folders", "files" }, "kind");
    if (key == "any")
        return Kind::any();
    if (key == "folders")
        return Kind::folders();
    // caseKey has returned "files" by now, so at() finds the key; the file kind itself sits one
    // level deeper, under "_0".
    return Kind::files(json::required<FileKind>(j.at("files"), "_0"));
}

// The case name becomes the only key, as in {"folders": {}}. This has to mirror decodeKind, or
// stored searches no longer load.
json::Json encodeKind(const Kind &kind)
{
    switch (kind.is) {
    case Kind::Case::any:
        return { { "any", json::Json::object() } };
    case Kind::Case::folders:
        return { { "folders", json::Json::object() } };
    case Kind::Case::files:
        return { { "files", { { "_0", std::string(rawValue(kind.file)) } } } };
    }
    return {};
}

Location decodeLocation(const json::Json &j)
{
    const auto key = caseKey(j, { "everywhere", "home", "desktop", "documents", "downloads", "folder" }, "location");
    if (key == "folder")
        return Location::at(json::required<std::string>(j.at("folder"), "_0"));
    // The lookup cannot miss: caseKey returns only names from its list, and each of them except
    // folder has a row in the table. A name added to that list needs a row too, or the end
    // iterator would be dereferenced.
    const auto named = std::find_if(kNamedLocations.begin(), kNamedLocations.end(),
                                    [&](const auto &entry) { return entry.second == key; });
    return Location::named(named->first);
}

json::Json encodeLocation(const Location &location)
{
    // folder has to leave here first, since its value 5 would index past the five rows.
    if (location.is == Location::Case::folder)
        return { { "folder", { { "_0", location.folder } } } };
    const auto &named = kNamedLocations[static_cast<std::size_t>(location.is)];
    return { { std::string(named.second), json::Json::object() } };
}

} // namespace

std::string Kind::title() const
{
    switch (is) {
    case Case::any:
        return "Any kind";
    case Case::folders:
        return "Folders";
    case Case::files:
        return std::string(sorvik::title(file));
    }
    return {};
}

std::string Location::title() const
{
    switch (is) {
    case Case::everywhere:
        return "Everywhere scanned";
    case Case::home:
        return "Home";
    case Case::desktop:
        return "Desktop";
    case Case::documents:
        return "Documents";
    case Case::downloads:
        return "Downloads";
    case Case::folder:
        return lastComponent(folder);
    }
    return {};
}

// No value makes arguments() leave out --under. With the home "/Users/me", desktop gives
// "/Users/me/Desktop"; nothing here checks that the folder exists.
std::optional<std::string> Location::path(std::string_view home) const
{
    switch (is) {
    case Case::everywhere:
        return std::nullopt;
    case Case::home:
        return std::string(home);
    case Case::desktop:
        return std::string(home) + "/Desktop";
    case Case::documents:
        return std::string(home) + "/Documents";
    case Case::downloads:
        return std::string(home) + "/Downloads";
    case Case::folder:
        return folder;
    }
    return std::nullopt;
}

// Walks code points, not UTF-16 units, so a character stored as a surrogate pair is tested and
// appended whole. The text "--big  a-b -" gives "big" and "a-b": inner hyphens stay, and a piece
// of hyphens alone vanishes.
std::vector<std::string> SearchQuery::terms() const
{
    std::vector<std::string> words;
    const QString all = QString::fromStdString(text);
    // The words go into the engine's argument list next to real options, so a typed "--no-save"
    // has to arrive as "no-save".
    const auto take = [&words](const QString &piece) {
        qsizetype start = 0;
        while (start < piece.size() && piece[start] == QLatin1Char('-'))
            ++start;
        if (start < piece.size())
            words.push_back(piece.mid(start).toStdString());
    };
    QString piece;
    for (const uint unit : all.toUcs4()) {
        const auto scalar = static_cast<char32_t>(unit);
        if (QChar::isSpace(scalar)) {
            // The exchange leaves piece empty for the next word. Runs of white space hand over
            // empty pieces, which take drops.
            take(std::exchange(piece, {}));
            continue;
        }
        piece += QString::fromUcs4(&scalar, 1);
    }
    // The last word may have no white space after it to trigger the hand-over in the loop.
    take(piece);
    return words;
}

bool SearchQuery::hasFilters() const
{
    return kind != Kind::any() || size != Size::any || modified != Modified::any || location != Location::everywhere();
}

bool SearchQuery::isEmpty() const
{
    // Goes by terms() and not by the raw text, so " -- " without filters counts as empty.
    return terms().empty() && !hasFilters();
}

std::string SearchQuery::filterSummary() const
{
    std::vector<std::string> parts;
    if (kind != Kind::any())
        parts.push_back(kind.title());
    if (size != Size::any)
        parts.emplace_back(title(size));
    if (modified != Modified::any)
        parts.emplace_back(title(modified));
    if (location != Location::everywhere())
        parts.push_back(location.title());
    // hasFilters() ignores this switch but the summary names it, so a query with only this set
    // does not read "Anywhere".
    if (insidePackages)
        parts.emplace_back("Inside apps and packages");
    if (parts.empty())
        return "Anywhere";
    std::string summary = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        summary += " \u00B7 " + parts[i];
    return summary;
}

// The text "tax report" with over100MB, limit 5 and save off gives: search tax report --min-size
// 100000000 --limit 5 --no-save. Filters at their defaults add nothing.
std::vector<std::string> SearchQuery::arguments(std::int64_t limit, bool save, std::string_view home) const
{
    std::vector<std::string> args { "search" };
    for (auto &word : terms())
        args.push_back(std::move(word));
    if (kind.is == Kind::Case::folders)
        args.emplace_back("--folders");
    if (kind.is == Kind::Case::files)
        args.insert(args.end(), { "--kind", std::string(sorvik::rawValue(kind.file)) });
    if (size != Size::any)
        args.insert(args.end(), { "--min-size", std::to_string(static_cast<std::uint64_t>(size)) });
    // The row for any has an empty option and empty days, which would go out as two empty
    // arguments without this check.
    if (modified != Modified::any)
        args.insert(args.end(), { std::string(info(modified).option), std::string(info(modified).days) });
    if (const auto under = location.path(home))
        args.insert(args.end(), { "--under", *under });
    if (insidePackages)
        args.emplace_back("--inside-packages");
    if (sort != Sort::best)
        args.insert(args.end(), { "--sort", std::string(rawValue(sort)) });
    args.insert(args.end(), { "--limit", std::to_string(limit) });
    if (!save)
        args.emplace_back("--no-save");
    return args;
}

std::string_view SearchQuery::title(Size size)
{
    switch (size) {
    case Size::any:
        return "Any size";
    case Size::over10MB:
        return "Over 10 MB";
    case Size::over100MB:
        return "Over 100 MB";
    case Size::over1GB:
        return "Over 1 GB";
    case Size::over10GB:
        return "Over 10 GB";
    }
    return {};
}

std::string_view SearchQuery::title(Modified modified)
{
    return info(modified).title;
}

// Only exact values match: 10000000 gives over10MB, 20000000 gives none and 0 gives any.
std::optional<Size> SearchQuery::sizeFromRaw(std::uint64_t bytes)
{
    for (const Size size : kSizes) {
        if (static_cast<std::uint64_t>(size) == bytes)
            return size;
    }
    return std::nullopt;
}

std::string_view SearchQuery::rawValue(Modified modified)
{
    return info(modified).raw;
}

std::optional<Modified> SearchQuery::modifiedFromRaw(std::string_view raw)
{
    for (const auto &entry : kModifiedInfo) {
        if (entry.raw == raw)
            return entry.modified;
    }
    return std::nullopt;
}

std::string_view SearchQuery::rawValue(Sort sort)
{
    return kSortRaw[static_cast<std::size_t>(sort)];
}

std::optional<Sort> SearchQuery::sortFromRaw(std::string_view raw)
{
    const auto found = std::find(kSortRaw.begin(), kSortRaw.end(), raw);
    if (found == kSortRaw.end())
        return std::nullopt;
    // The position of the match is the enumerator: "name" is at index 2, which is Sort::name.
    return static_cast<Sort>(found - kSortRaw.begin());
}

// Sizes are stored as byte counts and the other enums by name, so stored searches do not depend on
// the numeric order of the enumerators.
json::Json toJson(const SearchQuery &query)
{
    return {
        { "text", query.text },
        { "kind", encodeKind(query.kind) },
        { "size", static_cast<std::uint64_t>(query.size) },
        { "modified", std::string(SearchQuery::rawValue(query.modified)) },
        { "location", encodeLocation(query.location) },
        { "insidePackages", query.insidePackages },
        { "sort", std::string(SearchQuery::rawValue(query.sort)) },
    };
}

void fromJson(const json::Json &j, SearchQuery &out)
{
    json::requireObject(j, "SearchQuery");
    const auto size = SearchQuery::sizeFromRaw(json::required<std::uint64_t>(j, "size"));
    const auto modified = SearchQuery::modifiedFromRaw(json::required<std::string>(j, "modified"));
    const auto sort = SearchQuery::sortFromRaw(json::required<std::string>(j, "sort"));
    // These optionals are dereferenced below, which relies on json::fail not returning.
    if (!size || !modified || !sort)
        json::fail("SearchQuery: a size, modified or sort value outside its cases");
    const auto *kind = json::find(j, "kind");
    const auto *location = json::find(j, "location");
    if (!kind || !location)
        json::fail("SearchQuery: missing kind or location");
    // Fields are filled one by one and the decoding of text, kind, location and the packages
    // switch can still fail, so out is only meaningful when the call returns normally.
    out.text = json::required<std::string>(j, "text");
    out.kind = decodeKind(*kind);
    out.size = *size;
    out.modified = *modified;
    out.location = decodeLocation(*location);
    out.insidePackages = json::required<bool>(j, "insidePackages");
    out.sort = *sort;
}

} // namespace sorvik
