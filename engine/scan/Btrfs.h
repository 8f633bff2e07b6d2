#pragma once
// What the engine asks of btrfs: whether a folder lies on it, which file system it belongs to, whether a
// folder is the root of a subvolume and whether that subvolume is read-only (a snapshot). Subvolumes of
// one btrfs are one file system with a device number of their own each; none of these questions needs
// root rights.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace sorvik::engine {

struct Btrfs
{
    using Fsid = std::array<std::uint8_t, 16>;

    // Whether the open folder or file lies on btrfs.
    static bool isBtrfs(int fd);
    // The file system's UUID, shared by all its subvolumes; none when fd is not on btrfs.
    static std::optional<Fsid> fsid(int fd);
    // Whether the entry is the root folder of a subvolume (valid for entries on btrfs only).
    static bool isSubvolumeRoot(const struct stat &st);
    // Whether the subvolume whose root fd is open cannot be written: a snapshot.
    static bool isReadOnly(int fd);
    // Whether a mount's options ("rw,compress=zstd:3,...") make it store new data compressed.
    static bool compresses(const std::string &options);
};

} // namespace sorvik::engine
