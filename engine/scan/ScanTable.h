#pragma once
// A scan in memory, as the walker builds it and ScanIndexWriter saves it: the values of every entry in
// chunks of columns (no padding, so a scan of ten million entries stays small), one record per folder
// with its totals, and each folder's children's names already coded as the index stores them (kept in
// a temporary file when the table has one).

#include "engine/scan/EntryKinds.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik::engine {

class NameFile;

struct ScanTable
{
    static constexpr unsigned kChunkShift = 16; // 65,536 entries per chunk
    static constexpr std::size_t kChunk = std::size_t(1) << kChunkShift;

    // Sizes and allocations are kept in 32 bits: the few values that do not fit (files of 4 GiB and
    // more, 2 TiB and more allocated) are marked kWide and kept whole in their chunk's wide values.
    static constexpr std::uint32_t kWide = UINT32_MAX;
    enum WideColumn : std::uint32_t { kWideLogical, kWideBlocks };
    using WideValues = std::unordered_map<std::uint32_t, std::uint64_t>; // (index << 1 | column) -> value

    struct Chunk
    {
        std::uint32_t narrowLogical[kChunk]; // st_size of non-folders
        std::uint32_t narrowBlocks[kChunk]; // st_blocks of non-folders; 0 for a repeated link
        std::uint64_t inode[kChunk];
        std::int64_t modifiedMs[kChunk];
        std::int64_t openedMs[kChunk];
        std::uint16_t device[kChunk]; // index into devices
        std::uint8_t info[kChunk]; // EntryInfo bits
        WideValues *wide; // owned by the table; null until a value does not fit

        std::uint64_t logicalBytes(std::size_t i) const { return value(narrowLogical[i], kWideLogical, i); }
        std::uint64_t blocks(std::size_t i) const { return value(narrowBlocks[i], kWideBlocks, i); }
        std::uint64_t value(std::uint32_t narrow, WideColumn column, std::size_t i) const
        {
            return narrow != kWide ? narrow : wide->at(static_cast<std::uint32_t>(i << 1 | column));
        }
    };

    // Stores a 32-bit column's value; false when it does not fit, and setWide has to keep it.
    static bool setNarrow(std::uint32_t &slot, std::uint64_t value)
    {
        slot = value < kWide ? static_cast<std::uint32_t>(value) : kWide;
        return value < kWide;
    }
    // Not safe to call from several threads at once.
    void setWide(Chunk &c, WideColumn column, std::size_t i, std::uint64_t value)
    {
        if (!c.wide)
            c.wide = &wideValues.emplace_back();
        (*c.wide)[static_cast<std::uint32_t>(i << 1 | column)] = value;
    }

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
        // The children's name records (NameRecords), in child order: in memory, or at an offset into
        // the table's nameFile when it has one.
        union {
            const char *names = nullptr;
            std::uint64_t namesAt;
        };
        std::uint64_t namesSize = 0;
        // The folder's own name (the whole path for the root), for opening it by path while walking;
        // null after the walk.
        const char *ownName = nullptr;
        std::uint32_t ownNameLength = 0;
    };

    std::uint64_t nodeCount = 0;
    std::vector<Chunk *> chunks; // chunks[id >> kChunkShift]
    std::vector<const Folder *> folders; // every folder, in any order
    std::vector<std::uint64_t> devices; // st_dev by index
    std::string root;
    std::deque<WideValues> wideValues; // the chunks' wide values
    NameFile *nameFile = nullptr; // where the folders' name records are, when not in memory

    std::uint8_t &info(NodeId id) const { return chunks[id >> kChunkShift]->info[id & (kChunk - 1)]; }
};

} // namespace sorvik::engine
