#pragma once
// A scan in memory, as the walker builds it and ScanIndexWriter saves it: the values of every entry in
// chunks of columns (no padding, so a scan of ten million entries stays small), one record per folder
// with its totals, and each folder's children's names already coded as the index stores them (kept in
// a temporary file when the table has one).

#include "engine/scan/EntryKinds.h"

#include <atomic>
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

    // The columns are narrower than their values can be: sizes and allocations in 32 bits, times in 48
    // (signed). The few values that do not fit (files of 4 GiB and more, 2 TiB and more allocated, times
    // out of the signed 48-bit range) and those equal to a column's marker are kept whole in their
    // chunk's wide values. Inodes keep their low 32 bits; a chunk that meets a larger one (some file
    // systems number all their inodes so) gets a column for the high bits. A chunk's entries mostly lie
    // on one device, kept once; a chunk that meets another gets a column of device indexes in 8 bits,
    // the 255th device and after kept whole in the wide values.
    static constexpr std::uint32_t kWide = UINT32_MAX;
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
        std::uint32_t modifiedLow[kChunk]; // milliseconds
        std::int16_t modifiedHigh[kChunk]; // bits 32 to 47, with the sign
        std::uint32_t openedLow[kChunk];
        std::int16_t openedHigh[kChunk];
        std::uint8_t info[kChunk]; // EntryInfo bits
        WideValues *wide; // owned by the table; null until a value does not fit
        // Owned by the table; each null until the chunk needs it. Written by several walker threads at
        // once, so set and read through atomic_ref until the walk is over.
        std::uint32_t *inodeHigh; // bits 32 to 63
        std::uint8_t *otherDevice; // 0: the common device, else the index + 1 or kWideDevice
        std::uint32_t commonDevice; // the index + 1 of the first device set; 0 before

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
            return (inodeHigh ? std::uint64_t(inodeHigh[i]) << 32 : 0) | inodeLow[i];
        }
        std::int64_t modifiedMs(std::size_t i) const { return time(modifiedLow, modifiedHigh, kWideModified, i); }
        std::int64_t openedMs(std::size_t i) const { return time(openedLow, openedHigh, kWideOpened, i); }
        std::uint16_t device(std::size_t i) const
        {
            if (otherDevice && otherDevice[i])
                return static_cast<std::uint16_t>(otherDevice[i] != kWideDevice ? otherDevice[i] - 1
                                                                                : wideValue(kWideDevices, i));
            return static_cast<std::uint16_t>(commonDevice ? commonDevice - 1 : 0);
        }

        // Each stores the value where it fits and returns true; else stores what fits or the column's
        // marker and returns false, and ScanTable::setWide has to keep the value. Safe to call from
        // several threads at once for different entries.
        bool setLogicalBytes(std::size_t i, std::uint64_t v) { return setNarrow(narrowLogical[i], v); }
        bool setBlocks(std::size_t i, std::uint64_t v) { return setNarrow(narrowBlocks[i], v); }
        bool setInode(std::size_t i, std::uint64_t v)
        {
            inodeLow[i] = static_cast<std::uint32_t>(v);
            if (std::uint32_t *high = std::atomic_ref(inodeHigh).load(std::memory_order_acquire))
                high[i] = static_cast<std::uint32_t>(v >> 32);
            else if (v >> 32)
                return false;
            return true;
        }
        bool setModifiedMs(std::size_t i, std::int64_t v) { return setTime(modifiedLow, modifiedHigh, i, v); }
        bool setOpenedMs(std::size_t i, std::int64_t v) { return setTime(openedLow, openedHigh, i, v); }
        bool setDevice(std::size_t i, std::uint16_t v)
        {
            const std::uint32_t want = std::uint32_t(v) + 1;
            std::atomic_ref common(commonDevice);
            std::uint32_t now = common.load(std::memory_order_relaxed);
            if (now == 0 && common.compare_exchange_strong(now, want))
                now = want;
            std::uint8_t *other = std::atomic_ref(otherDevice).load(std::memory_order_acquire);
            if (!other || (now != want && want >= kWideDevice))
                return now == want;
            other[i] = now == want ? 0 : static_cast<std::uint8_t>(want);
            return true;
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

    // Not safe to call from several threads at once (the chunks' setters may run beside it).
    void setWide(Chunk &c, WideColumn column, std::size_t i, std::uint64_t value)
    {
        if (column == kWideInodes) {
            extraColumn(c.inodeHigh, inodeColumns)[i] = static_cast<std::uint32_t>(value >> 32);
            return;
        }
        if (column == kWideDevices) {
            std::uint8_t &other = extraColumn(c.otherDevice, deviceColumns)[i];
            other = value + 1 < kWideDevice ? static_cast<std::uint8_t>(value + 1) : kWideDevice;
            if (other != kWideDevice)
                return;
        }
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
    std::vector<std::unique_ptr<std::uint32_t[]>> inodeColumns; // the chunks' inode high bits
    std::vector<std::unique_ptr<std::uint8_t[]>> deviceColumns; // the chunks' other devices

    NameFile *nameFile = nullptr; // where the folders' name records are, when not in memory

    std::uint8_t &info(NodeId id) const { return chunks[id >> kChunkShift]->info[id & (kChunk - 1)]; }

private:
    // The chunk's column at slot, made (zeroed) the first time.
    template<typename T> static T *extraColumn(T *&slot, std::vector<std::unique_ptr<T[]>> &owned)
    {
        std::atomic_ref column(slot);
        if (T *made = column.load(std::memory_order_acquire))
            return made;
        T *made = owned.emplace_back(new T[kChunk]()).get();
        column.store(made, std::memory_order_release);
        return made;
    }
};

} // namespace sorvik::engine
