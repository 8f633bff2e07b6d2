#pragma once
// The engine's `ls` answer: one folder of the saved scan with its direct children, their sizes and how far
// the scan could read them.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct Listing
{
    struct Entry
    {
        enum class Kind { folder, file, symlink, other };
        enum class State { read, partial, unreadable, excluded, deferred };

        PathValue name; // one path component
        Kind kind = Kind::other;
        std::uint64_t allocatedBytes = 0;
        std::optional<State> state;

        const std::string &id() const { return name.display; }
        // The note beside the entry: "Partly read", "Couldn't be read", "Not scanned"; none when read.
        std::optional<std::string> stateNote() const;
        // Opening the entry lists it further only for a readable folder whose name we can hand back.
        bool canBeListed() const;
        // Everything else with a name we can hand back is previewed.
        bool canBePreviewed() const { return !name.lossy && !canBeListed(); }

        bool operator==(const Entry &) const = default;
    };

    struct Directory
    {
        PathValue path;
        std::uint64_t allocatedBytes = 0;

        // The full path of one entry of this folder ("/" and "Users" give "/Users").
        std::string pathOf(const Entry &entry) const;
        // The entry's share of this folder's size, at most 1; none for a folder of size 0.
        std::optional<double> share(const Entry &entry) const;

        bool operator==(const Directory &) const = default;
    };

    Directory directory;
    std::vector<Entry> entries;
    std::uint64_t truncated = 0; // children left out by the limit

    // The first entry whose name displays as this text.
    const Entry *entry(std::string_view id) const;

    bool operator==(const Listing &) const = default;
};

std::string_view rawValue(Listing::Entry::Kind kind);
std::string_view rawValue(Listing::Entry::State state);

void fromJson(const json::Json &j, Listing::Entry::Kind &out);
void fromJson(const json::Json &j, Listing::Entry::State &out);
void fromJson(const json::Json &j, Listing::Entry &out);
void fromJson(const json::Json &j, Listing::Directory &out);
void fromJson(const json::Json &j, Listing &out);

} // namespace sorvik
