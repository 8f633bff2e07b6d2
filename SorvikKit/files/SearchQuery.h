#pragma once
// One file search of the current scan: the words the user typed, four filters (kind, size, modification
// age, location), whether to look inside apps and packages, and the order of the hits. It builds the
// engine's `search` arguments, the filter titles and summary, and has a fixed JSON form for the recent
// searches kept in the preferences.

#include "SorvikKit/records/FileKind.h"
#include "shared/core/JsonDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct SearchQuery
{
    struct Kind
    {
        enum class Case { any, folders, files };
        Case is = Case::any;
        FileKind file = FileKind::other; // files only

        static Kind any() { return {}; }
        static Kind folders() { return { Case::folders }; }
        static Kind files(FileKind kind) { return { Case::files, kind }; }

        std::string title() const;
        bool operator==(const Kind &other) const { return is == other.is && (is != Case::files || file == other.file); }
    };

    // The minimum allocated size in bytes (decimal units).
    enum class Size : std::uint64_t {
        any = 0,
        over10MB = 10'000'000,
        over100MB = 100'000'000,
        over1GB = 1'000'000'000,
        over10GB = 10'000'000'000,
    };

    enum class Modified { any, today, week, month, notIn6Months, notInYear, notIn2Years };

    struct Location
    {
        enum class Case { everywhere, home, desktop, documents, downloads, folder };
        Case is = Case::everywhere;
        std::string folder; // folder only: an absolute path

        static Location everywhere() { return {}; }
        static Location named(Case is) { return { is, {} }; }
        static Location at(std::string path) { return { Case::folder, std::move(path) }; }

        std::string title() const;
        // The folder to search under, none for everywhere. Home-relative folders are plain text joins.
        std::optional<std::string> path(std::string_view home) const;
        bool operator==(const Location &other) const
        {
            return is == other.is && (is != Case::folder || folder == other.folder);
        }
    };

    enum class Sort { best, size, name, modified };

    std::string text;
    Kind kind;
    Size size = Size::any;
    Modified modified = Modified::any;
    Location location;
    bool insidePackages = false;
    Sort sort = Sort::best;

    static SearchQuery withText(std::string text)
    {
        SearchQuery query;
        query.text = std::move(text);
        return query;
    }

    // The words: the text split at any white space, leading hyphens removed, empty pieces dropped.
    std::vector<std::string> terms() const;
    // No words and every filter at its default; the packages switch and the order are not looked at.
    bool isEmpty() const;
    // Kind, size, modified or location away from its default.
    bool hasFilters() const;
    // The filters away from their defaults and the packages switch, joined with " · "; "Anywhere" for none.
    std::string filterSummary() const;
    // The engine's `search` arguments; the caller appends the scope.
    std::vector<std::string> arguments(std::int64_t limit, bool save, std::string_view home) const;

    static std::string_view title(Size size);
    static std::string_view title(Modified modified);
    static std::optional<Size> sizeFromRaw(std::uint64_t bytes);
    static std::string_view rawValue(Modified modified);
    static std::optional<Modified> modifiedFromRaw(std::string_view raw);
    static std::string_view rawValue(Sort sort);
    static std::optional<Sort> sortFromRaw(std::string_view raw);

    static constexpr std::array<Size, 5> kSizes { Size::any, Size::over10MB, Size::over100MB, Size::over1GB,
                                                  Size::over10GB };
    static constexpr std::array<Modified, 7> kModified { Modified::any,          Modified::today,
                                                         Modified::week,         Modified::month,
                                                         Modified::notIn6Months, Modified::notInYear,
                                                         Modified::notIn2Years };

    bool operator==(const SearchQuery &) const = default;
};

// The stored form: {"text", "kind": {"<case>": {…}}, "size", "modified", "location": {"<case>": {…}},
// "insidePackages", "sort"}. Decoding is strict: a missing key or a value outside its type fails.
json::Json toJson(const SearchQuery &query);
void fromJson(const json::Json &j, SearchQuery &out);

} // namespace sorvik
