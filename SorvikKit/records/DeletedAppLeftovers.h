#pragma once
// Data that removed apps left behind, one group per removed app, with the engine's verdict on what may
// be deleted, and the places the engine could not look into.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct DeletedAppLeftovers
{
    struct Held
    {
        std::string kind;
        std::string detail;

        friend bool operator==(const Held &, const Held &) = default;
    };

    struct Item
    {
        PathValue path;
        std::string location;
        std::uint64_t allocatedBytes = 0;
        bool offered = false;

        const std::string &id() const { return path.display; }
        friend bool operator==(const Item &, const Item &) = default;
    };

    struct Group
    {
        std::string bundleId;
        std::uint64_t allocatedBytes = 0;
        bool offered = false;
        std::optional<Held> held;
        std::optional<std::uint64_t> lastChangedUnixMs;
        std::vector<Item> items;

        const std::string &id() const { return bundleId; }
        // Items the user may delete: offered by the engine and with an exact path.
        std::vector<Item> offeredItems() const;
        std::uint64_t offeredBytes() const;
        std::optional<json::SystemTime> lastChanged() const;

        friend bool operator==(const Group &, const Group &) = default;
    };

    std::vector<Group> groups;
    std::vector<PathValue> notInspected;

    // "Couldn’t look in " and the places, home shortened to "~"; none when every place was inspected.
    std::optional<std::string> notInspectedNote(std::string_view home) const;

    friend bool operator==(const DeletedAppLeftovers &, const DeletedAppLeftovers &) = default;
};

void fromJson(const json::Json &j, DeletedAppLeftovers::Held &out);
void fromJson(const json::Json &j, DeletedAppLeftovers::Item &out);
void fromJson(const json::Json &j, DeletedAppLeftovers::Group &out);
void fromJson(const json::Json &j, DeletedAppLeftovers &out);

} // namespace sorvik
