/*
 * Turns the engine's Trash listing from JSON into records and words the places for display.
 * Decoding nests: the listing reads its trashes, a Trash its items, an item its kind. Kind words
 * and values share one table in both directions.
 */
#include "SorvikKit/records/TrashListing.h"

namespace sorvik {

namespace {

using Kind = TrashListing::Trash::Item::Kind;

// A new kind needs a row here as well as an enumerator, or its word decodes as other.
constexpr std::array<json::EnumName<Kind>, 3> kKinds { {
    { "file", Kind::file },
    { "folder", Kind::folder },
    { "other", Kind::other },
} };

std::string place(const std::string &trashName)
{
    if (trashName == TrashListing::kHomeTrashName)
        return "on this computer";
    return "on " + trashName;
}

} // namespace

std::string TrashListing::placesPhrase() const
{
    const std::size_t n = trashes.size();
    std::string phrase;
    for (std::size_t i = 0; i < n; ++i) {
        // Two places give "on this computer and on Backup". With three, i = 1 adds ", " and i = 2
        // adds ", and ". No trashes give an empty string.
        if (i > 0)
            phrase += n == 2 ? " and " : (i + 1 == n ? ", and " : ", ");
        phrase += place(trashes[i].name);
    }
    return phrase;
}

std::optional<Kind> trashItemKindFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kKinds);
}

std::string_view rawValue(Kind kind)
{
    return json::enumRaw(kind, kKinds);
}

void fromJson(const json::Json &j, Kind &out)
{
    out = json::lenientEnum(j, kKinds, Kind::other);
}

void fromJson(const json::Json &j, TrashListing::Trash::Item &out)
{
    json::requireObject(j, "TrashListing.Trash.Item");
    out.path = json::required<PathValue>(j, "path");
    out.kind = json::required<Kind>(j, "kind");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    // Clears a time left in out from earlier use, since an absent one assigns nothing below.
    out.trashedAt.reset();
    if (const auto ms = json::optional<double>(j, "trashed_unix_ms"))
        out.trashedAt = json::dateFromUnixMs(*ms);
}

void fromJson(const json::Json &j, TrashListing::Trash &out)
{
    json::requireObject(j, "TrashListing.Trash");
    out.name = json::required<std::string>(j, "name");
    out.path = json::required<PathValue>(j, "path");
    out.count = json::required<std::int64_t>(j, "count");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    // Without a list the items are empty while count keeps the engine's figure, so the two need
    // not agree.
    out.items = json::optionalOr<std::vector<TrashListing::Trash::Item>>(j, "items", {});
}

void fromJson(const json::Json &j, TrashListing &out)
{
    json::requireObject(j, "TrashListing");
    out.count = json::required<std::int64_t>(j, "count");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.trashes = json::required<std::vector<TrashListing::Trash>>(j, "trashes");
}

} // namespace sorvik
