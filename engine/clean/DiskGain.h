#pragma once
// What a deletion gave back to the disk: the free space of every file system its items lie on, read
// before the deletion and again after it. Deleted bytes and gained bytes differ where snapshots, reflinked
// copies or open files still hold the data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

class DiskGain
{
public:
    // Reads the free space of the file systems the paths lie on (each once: the subvolumes of one btrfs
    // are one file system).
    explicit DiskGain(const std::vector<std::string> &paths);

    // The free space gained since (none when a file system could not be read, 0 when it shrank).
    std::optional<std::uint64_t> gained() const;

    // The sentence for a person when the disk gained much less than was deleted; empty otherwise.
    static std::string shortfallText(std::uint64_t deletedBytes, std::optional<std::uint64_t> gainedBytes);

private:
    struct FileSystem
    {
        std::string key; // the btrfs UUID, else the device number
        std::string folder; // a folder on it
        std::uint64_t freeBytes = 0;
        bool btrfs = false;
    };
    std::vector<FileSystem> m_fileSystems;
    bool m_unread = false;
};

} // namespace sorvik::engine
