#pragma once
// A scan in memory, as the walker builds it and ScanIndexWriter saves it: the values of every entry in
// chunks of columns (no padding, so a scan of ten million entries stays small), one record per folder
// with its totals, and each folder's children's names already coded as the index stores them.

#include "engine/scan/EntryKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

struct ScanTable
{
    static constexpr unsigned kChunkShift = 16; // 65,536 entries per chunk
    static constexpr std::size_t kChunk = std::size_t(1) << kChunkShift;

    struct Chunk
    {
        std::uint64_t logicalBytes[kChunk]; // st_size of non-folders
        std::uint64_t blocks[kChunk]; // st_blocks of non-folders; 0 for a repeated link
        std::uint64_t inode[kChunk];
        std::int64_t modifiedMs[kChunk];
        std::int64_t openedMs[kChunk];
        std::uint16_t device[kChunk]; // index into devices
        std::uint8_t info[kChunk]; // EntryInfo bits
    };

    struct Folder
    {
        NodeId id = 0;
        NodeId firstChild = 0;
        std::uint32_t childCount = 0;
        bool unreadableChild = false; // a child that is not a folder could not be read
        Folder *parent = nullptr; // null for the root
        // Own allocation plus everything below; st_size of the files below; files below.
        std::uint64_t allocatedBytes = 0;
        std::uint64_t logicalBytes = 0;
        std::uint64_t files = 0;
        // The children's name records (NameRecords), in child order.
        const char *names = nullptr;
        std::uint64_t namesSize = 0;
        // The folder's own name (the whole path for the root).
        const char *ownName = nullptr;
        std::uint32_t ownNameLength = 0;
    };

    std::uint64_t nodeCount = 0;
    std::vector<Chunk *> chunks; // chunks[id >> kChunkShift]
    std::vector<const Folder *> folders; // every folder, in any order
    std::vector<std::uint64_t> devices; // st_dev by index
    std::string root;

    std::uint8_t &info(NodeId id) const { return chunks[id >> kChunkShift]->info[id & (kChunk - 1)]; }
};

} // namespace sorvik::engine
