#pragma once
// What an entry of a scan is and how far it could be read, and how the index packs both into one byte.

#include <cstdint>

namespace sorvik::engine {

using NodeId = std::uint32_t;

enum class EntryKind : std::uint8_t { Folder = 0, File = 1, Symlink = 2, Other = 3 };
// How far the scan could read an entry (folders mostly): the Listing entry states.
enum class EntryState : std::uint8_t { Read = 0, Partial = 1, Unreadable = 2, Excluded = 3, Deferred = 4 };

// Wire names: "folder", "file", "symlink", "other" and "read", "partial", "unreadable", "excluded", "deferred".
const char *entryKindName(EntryKind kind);
const char *entryStateName(EntryState state);

// One byte per entry: kind in bits 0-1, state in bits 2-4, then the flags.
struct EntryInfo
{
    static constexpr std::uint8_t kRepeatedLink = 1u << 5; // another name of an inode counted elsewhere
    static constexpr std::uint8_t kMountPoint = 1u << 6; // a folder where another file system starts
    static constexpr std::uint8_t kUnused = 1u << 7;

    static std::uint8_t make(EntryKind kind, EntryState state, std::uint8_t flags = 0)
    {
        return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | static_cast<unsigned>(state) << 2 | flags);
    }
    static EntryKind kind(std::uint8_t info) { return static_cast<EntryKind>(info & 3u); }
    static EntryState state(std::uint8_t info) { return static_cast<EntryState>((info >> 2) & 7u); }
    static std::uint8_t withState(std::uint8_t info, EntryState state)
    {
        return static_cast<std::uint8_t>((info & ~(7u << 2)) | static_cast<unsigned>(state) << 2);
    }
    static bool valid(std::uint8_t info) { return !(info & kUnused) && state(info) <= EntryState::Deferred; }
};

} // namespace sorvik::engine
