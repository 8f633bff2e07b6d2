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

    // The columns are narrower than their values can be: sizes and allocations in 32 bits, inodes in 40,
    // times in 48 (signed), device indexes in 8. The few values that do not fit (files of 4 GiB and more,
    // 2 TiB and more allocated, inodes of 2^40 and more, times out of the signed 48-bit range, the 256th
    // device and after) and those equal to a column's marker are kept whole in their chunk's wide values.
    static constexpr std::uint32_t kWide = UINT32_MAX;
    static constexpr std::uint64_t kWideInode = (std::uint64_t(1) << 40) - 1;
    static constexpr std::int64_t kWideTime = -(std::int64_t(1) << 47);
    static constexpr std::uint8_t kWideDevice = UINT8_MAX;
    enum WideColumn : std::uint32_t {
        kWideLogical,
        kWideBlocks,
        kWideInodes,
        kWideModified,
        kWideOpened,
        kWideDevices
    };
    using WideValues = std::unordered_map<std::uint32_t, std::uint64_t>; // (index << 3 | column) -> value

    // The columns wider than 32 bits are split in their low 32 bits and the bits above, so that every
    // load stays aligned.
    struct Chunk
    {
        std::uint32_t narrowLogical[kChunk]; // st_size of non-folders
        std::uint32_t narrowBlocks[kChunk]; // st_blocks of non-folders; 0 for a repeated link
        std::uint32_t inodeLow[kChunk];
        std::uint8_t inodeHigh[kChunk]; // bits 32 to 39
        std::uint32_t modifiedLow[kChunk]; // milliseconds
        std::int16_t modifiedHigh[kChunk]; // bits 32 to 47, with the sign
        std::uint32_t openedLow[kChunk];
        std::int16_t openedHigh[kChunk];
        std::uint8_t narrowDevice[kChunk]; // index into devices
        std::uint8_t info[kChunk]; // EntryInfo bits
        WideValues *wide; // owned by the table; null until a value does not fit

        std::uint64_t logicalBytes(std::size_t i) const
        {
            return narrowLogical[i] != kWide ? narrowLogical[i] : wideValue(kWideLogical, i);
        }
        std::uint64_t blocks(std::size_t i) const
        {
            return narrowBlocks[i] != kWide ? narrowBlocks[i] : wideValue(kWideBlocks, i);
        }
        std::uint64_t inode(std::size_t i) const
        {
            const std::uint64_t v = std::uint64_t(inodeHigh[i]) << 32 | inodeLow[i];
            return v != kWideInode ? v : wideValue(kWideInodes, i);
        }
        std::int64_t modifiedMs(std::size_t i) const { return time(modifiedLow, modifiedHigh, kWideModified, i); }
        std::int64_t openedMs(std::size_t i) const { return time(openedLow, openedHigh, kWideOpened, i); }
        std::uint16_t device(std::size_t i) const
        {
            return narrowDevice[i] != kWideDevice ? narrowDevice[i]
                                                  : static_cast<std::uint16_t>(wideValue(kWideDevices, i));
        }

        // Each stores the value where it fits and returns true; else stores the column's marker and
        // returns false, and ScanTable::setWide has to keep the value.
        bool setLogicalBytes(std::size_t i, std::uint64_t v) { return setNarrow(narrowLogical[i], v); }
        bool setBlocks(std::size_t i, std::uint64_t v) { return setNarrow(narrowBlocks[i], v); }
        bool setInode(std::size_t i, std::uint64_t v)
        {
            const bool fits = v < kWideInode;
            const std::uint64_t kept = fits ? v : kWideInode;
            inodeLow[i] = static_cast<std::uint32_t>(kept);
            inodeHigh[i] = static_cast<std::uint8_t>(kept >> 32);
            return fits;
        }
        bool setModifiedMs(std::size_t i, std::int64_t v) { return setTime(modifiedLow, modifiedHigh, i, v); }
        bool setOpenedMs(std::size_t i, std::int64_t v) { return setTime(openedLow, openedHigh, i, v); }
        bool setDevice(std::size_t i, std::uint16_t v)
        {
            narrowDevice[i] = v < kWideDevice ? static_cast<std::uint8_t>(v) : kWideDevice;
            return v < kWideDevice;
        }

    private:
        std::uint64_t wideValue(WideColumn column, std::size_t i) const
        {
            return wide->at(static_cast<std::uint32_t>(i << 3 | column));
        }
        std::int64_t time(const std::uint32_t *low, const std::int16_t *high, WideColumn column, std::size_t i) const
        {
            const auto v = static_cast<std::int64_t>(static_cast<std::uint64_t>(high[i]) << 32 | low[i]);
            return v != kWideTime ? v : static_cast<std::int64_t>(wideValue(column, i));
        }
        static bool setTime(std::uint32_t *low, std::int16_t *high, std::size_t i, std::int64_t v)
        {
            const bool fits = v > kWideTime && v < -kWideTime;
            const std::int64_t kept = fits ? v : kWideTime;
            low[i] = static_cast<std::uint32_t>(kept);
            high[i] = static_cast<std::int16_t>(kept >> 32);
            return fits;
        }
        static bool setNarrow(std::uint32_t &slot, std::uint64_t v)
        {
            slot = v < kWide ? static_cast<std::uint32_t>(v) : kWide;
            return v < kWide;
        }
    };

    // Not safe to call from several threads at once.
    void setWide(Chunk &c, WideColumn column, std::size_t i, std::uint64_t value)
    {
        if (!c.wide)
            c.wide = &wideValues.emplace_back();
        (*c.wide)[static_cast<std::uint32_t>(i << 3 | column)] = value;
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
