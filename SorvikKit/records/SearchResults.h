#pragma once
// The engine's answer to a file search over the saved scan: the hits with the parts of their names that
// matched, how many matched in all, and how much of the scan was searched.

#include "SorvikKit/records/FileKind.h"
#include "SorvikKit/records/PathValue.h"
#include "shared/text/FormatContext.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct SearchItem
{
    enum class ItemType { file, folder, package, symlink };

    // Half-open, in Unicode scalars of the name's display text.
    struct MatchRange
    {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
        friend bool operator==(const MatchRange &, const MatchRange &) = default;
    };

    PathValue path;
    PathValue name;
    ItemType type = ItemType::file;
    std::optional<FileKind> kind;
    std::uint64_t allocatedBytes = 0;
    std::optional<std::uint64_t> files;
    std::optional<json::SystemTime> modified;
    std::vector<MatchRange> match;
    bool shared = false; // other names (hard links)
    bool selectable = false;
    // Its storage is shared with another copy (a reflink or a snapshot): deleting it frees nothing
    // while that copy stays.
    bool sharesStorage = false;

    const std::string &id() const { return path.display; }
    // The text of the Kind column.
    std::string kindText() const;
};

struct SearchResults
{
    struct Total
    {
        std::uint64_t count = 0;
        std::uint64_t allocatedBytes = 0;
    };
    struct Searched
    {
        std::uint64_t entries = 0;
        std::uint64_t unreadableFolders = 0;
        std::uint64_t elapsedMs = 0;
    };

    std::vector<SearchItem> items;
    Total total;
    std::uint64_t truncated = 0; // matches the limit left out
    std::uint64_t insidePackages = 0;
    Searched searched;

    // How many entries were searched, in words ("12,480 items", "1.5 million items").
    std::string searchedEntriesText(const FormatContext &context = {}) const;
    // The note under a list the limit cut short; none when every match is listed.
    std::optional<std::string> truncationNote(const FormatContext &context = {}) const;
};

void fromJson(const json::Json &j, SearchItem &out);
void fromJson(const json::Json &j, SearchResults::Total &out);
void fromJson(const json::Json &j, SearchResults::Searched &out);
void fromJson(const json::Json &j, SearchResults &out);

} // namespace sorvik
