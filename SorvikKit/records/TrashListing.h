#pragma once
// The engine's listing of the user's Trash folders (`empty-trash` without --yes): each Trash with its
// items, and the totals over all of them.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct TrashListing
{
    struct Trash
    {
        struct Item
        {
            enum class Kind { file, folder, other };

            PathValue path;
            Kind kind = Kind::other;
            std::uint64_t allocatedBytes = 0;
            std::optional<json::SystemTime> trashedAt;

            const std::string &id() const { return path.display; }
            // A path whose text lost bytes is never ticked for deletion.
            bool canBeTicked() const { return !path.lossy; }

            bool operator==(const Item &) const = default;
        };

        std::string name; // kHomeTrashName for the home Trash, else the volume's name
        PathValue path;
        std::int64_t count = 0;
        std::uint64_t allocatedBytes = 0;
        std::vector<Item> items;

        const std::string &id() const { return path.display; }
        bool operator==(const Trash &) const = default;
    };

    // The name the engine gives the Trash in the user's data folder.
    static constexpr std::string_view kHomeTrashName = "This Computer";

    std::int64_t count = 0;
    std::uint64_t allocatedBytes = 0;
    std::vector<Trash> trashes;

    bool isEmpty() const { return count == 0; }
    // Where the Trash folders are: "on this computer, on Backup, and on Photos".
    std::string placesPhrase() const;

    bool operator==(const TrashListing &) const = default;
};

std::optional<TrashListing::Trash::Item::Kind> trashItemKindFromRaw(std::string_view raw);
std::string_view rawValue(TrashListing::Trash::Item::Kind kind);

void fromJson(const json::Json &j, TrashListing::Trash::Item::Kind &out);
void fromJson(const json::Json &j, TrashListing::Trash::Item &out);
void fromJson(const json::Json &j, TrashListing::Trash &out);
void fromJson(const json::Json &j, TrashListing &out);

} // namespace sorvik
