#pragma once
// The saved scan of one scope, read into memory of its own and checked there once.
//
// File layout (little endian). The header gives the counts, the byte widths of the block bases and the
// sizes of the variable sections; every section's place follows from them (layout()), starts on an 8-byte
// boundary and has at least 8 bytes of file after its end, so any value is read with one 8-byte load.
//   Header     magic + version + counts + widths + sizes + body checksum (IndexChecksum of everything after
//              the header) + header checksum
//   directory  per column, per block of 64 consecutive ids, one word: where the block's values of that
//              column start in the packed section (low 56 bits) and the bits each value takes there (high
//              8 bits: 0 to 57, or 64)
//   info       one EntryInfo byte per entry: read for nearly every entry a query looks at
//   bases      per column the smallest value of each block, in the byte width the largest of them needs
//   packed     per column, per block, each entry's value less the block's base in the block's bit width
//              (a block always holds 64 slots); a pass over one column reads it front to back. The
//              columns: blocks and logical size (not folders), modified and opened times (milliseconds
//              after the scan's earliest), parent, inode, device (index into devices). Siblings are
//              neighbours, so a block's parents, inodes and times lie close together and take a few bits
//   names      NameRecords, one per entry; the root's is empty (its name is the root section)
//   restarts   the names offset of every 16th entry's record, in the width the names section needs
//   folders    a bitmap of the folders, the number of folders before every 64th entry, and per folder
//              in id order a FolderRecord (children and totals)
//   devices    st_dev values
//   times      the milliseconds since 1970 that a modified and an opened time of 0 stand for
//   root       the root path
//   report     the scan report as compact JSON text (the keys of the `scan`/`report` answer)
// A file is written to a temporary name and renamed into place, so a reader sees a whole file or none.
//
// Tree shape: every entry except the root has a parent with a smaller id; the children of a folder are
// the contiguous ids [firstChild, firstChild + childCount), all above the folder's own id, and each entry
// but the root lies in the range of its parent and of no other folder (so no walk meets an entry twice).
// open() refuses
// a file whose magic, version, checksums, length, tree shape, names or report types do not hold, so every
// walk over the tree ends and stays inside it. Accessors stay inside the copy whatever its bytes.

#include "engine/scan/EntryKinds.h"
#include "engine/scan/NameRecords.h"
#include "engine/scan/ScanScope.h"
#include "shared/core/JsonDecode.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::engine {

using Json = nlohmann::json;

class ScanIndex
{
public:
    static constexpr NodeId kNoNode = 0xFFFFFFFFu;
    static constexpr NodeId kRoot = 0;
    static constexpr std::uint32_t kVersion = 4;

    enum Column : unsigned { kBlocks, kModified, kParent, kLogical, kOpened, kInode, kDevice, kColumns };
    static constexpr unsigned kBlockShift = 6;
    static constexpr NodeId kBlock = NodeId(1) << kBlockShift;
    // Widths up to this many bits are read with one 8-byte load and a shift; a wider column of a block
    // takes all 64.
    static constexpr unsigned kMaxPackedBits = 57;
    // A directory word: the bits per value above this shift, the offset below it.
    static constexpr unsigned kWidthShift = 56;
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t(1) << kWidthShift) - 1;

    struct FolderRecord
    {
        NodeId firstChild;
        std::uint32_t childCount;
        std::uint64_t allocatedBytes; // own allocation plus everything below
        std::uint64_t logicalBytes; // st_size of the files below (every name)
        std::uint64_t files; // entries below that are not folders
    };

    struct Header
    {
        char magic[8]; // "SRVKIDX\0"; magic, version and headerSize stand first in every version
        std::uint32_t version;
        std::uint32_t headerSize;
        std::uint64_t nodeCount;
        std::uint64_t folderCount;
        std::uint64_t deviceCount;
        std::uint64_t packedSize; // bytes of the packed section
        std::uint8_t widths[kColumns + 1]; // byte widths of the columns' block bases, then of the restarts
        std::uint8_t reserved[8]; // zero
        std::uint64_t namesSize;
        std::uint64_t rootSize;
        std::uint64_t reportSize;
        std::uint64_t totalSize;
        std::uint64_t bodyChecksum; // IndexChecksum of bytes [headerSize, totalSize)
        std::uint64_t headerChecksum; // XXH3-64 of the header with this field zero
    };

    // Where each section starts, from the header's counts, widths and sizes.
    struct Layout
    {
        std::array<std::uint64_t, kColumns> bases {};
        std::uint64_t directory = 0, info = 0, packed = 0, names = 0, restarts = 0, folderBits = 0, folderRanks = 0,
                      folders = 0, devices = 0, times = 0, root = 0, report = 0, total = 0;
    };
    // None when the counts or sizes cannot belong to a file of at most maxSize bytes, or a root or report
    // section is larger than any of ours.
    static std::optional<Layout> layout(const Header &h, std::uint64_t maxSize);

    ~ScanIndex();
    ScanIndex(const ScanIndex &) = delete;
    ScanIndex &operator=(const ScanIndex &) = delete;

    enum class Failure { None, Missing, Damaged, OlderVersion, NewerVersion, Unreadable };

    // Maps a file; nullptr (and a reason in *error, its kind in *failure) when it is missing, damaged
    // or of another version.
    static std::unique_ptr<ScanIndex> open(const std::filesystem::path &file, std::string *error = nullptr,
                                           Failure *failure = nullptr);
    // The saved scan of a scope in a data directory.
    static std::unique_ptr<ScanIndex> openForScope(const std::filesystem::path &dataDir, const ScanScope &scope,
                                                   std::string *error = nullptr, Failure *failure = nullptr);
    // The root path of a saved scan from its header and root section alone, without reading the rest;
    // none when the file is not a readable index of this version.
    static std::optional<std::string> peekRoot(const std::filesystem::path &file);
    // Whether a report read back from a file has the keys of a scan report with their types.
    static bool validReport(const Json &report);

    std::size_t size() const { return m_nodeCount; }

    // The root's name is the whole root path ("/" or "/home/me/dir"); other names are one component.
    std::string name(NodeId id) const;
    // kNoNode for the root (and for a parent link that does not point below the entry).
    NodeId parent(NodeId id) const
    {
        const auto p = static_cast<NodeId>(value<kParent>(id));
        return id != kRoot && p < id ? p : kNoNode;
    }
    EntryKind kind(NodeId id) const { return EntryInfo::kind(info(id)); }
    EntryState state(NodeId id) const { return EntryInfo::state(info(id)); }
    bool isRepeatedLink(NodeId id) const { return info(id) & EntryInfo::kRepeatedLink; }
    bool isMountPoint(NodeId id) const { return info(id) & EntryInfo::kMountPoint; }
    // Inlined into the passes of queries over every entry, most of which are files.
    [[gnu::always_inline]] std::uint64_t allocatedBytes(NodeId id) const
    {
        if (kind(id) != EntryKind::Folder)
            return value<kBlocks>(id) * 512;
        const FolderRecord *f = folder(id);
        return f ? f->allocatedBytes : value<kBlocks>(id) * 512;
    }
    std::uint64_t logicalBytes(NodeId id) const
    {
        const FolderRecord *f = folder(id);
        return f ? f->logicalBytes : value<kLogical>(id);
    }
    // Milliseconds since 1970, rounded toward zero as st_mtim / 1,000,000 ns.
    std::int64_t modifiedMs(NodeId id) const
    {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_modifiedBase) + value<kModified>(id));
    }
    std::int64_t openedMs(NodeId id) const
    {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_openedBase) + value<kOpened>(id));
    }
    std::uint64_t inode(NodeId id) const { return value<kInode>(id); }
    std::uint64_t device(NodeId id) const
    {
        const std::uint64_t d = value<kDevice>(id);
        return d < m_deviceCount ? load(m_devices + d * 8) : 0;
    }
    // Folders: files below; others: 1.
    std::uint64_t files(NodeId id) const
    {
        const FolderRecord *f = folder(id);
        return f ? f->files : 1;
    }
    // The totals of a folder; null for other entries.
    const FolderRecord *folder(NodeId id) const
    {
        if (kind(id) != EntryKind::Folder)
            return nullptr;
        const std::uint64_t rank = folderRank(id);
        return rank < m_folderCount ? &m_folders[rank] : nullptr;
    }

    // Full path bytes of an entry (no trailing slash except for "/").
    std::string path(NodeId id) const;

    struct Children
    {
        NodeId first = 0;
        NodeId count = 0;
        struct Iterator
        {
            NodeId id;
            NodeId operator*() const { return id; }
            Iterator &operator++()
            {
                ++id;
                return *this;
            }
            bool operator!=(const Iterator &o) const { return id != o.id; }
        };
        Iterator begin() const { return { first }; }
        Iterator end() const { return { first + count }; }
        std::size_t size() const { return count; }
    };
    Children children(NodeId id) const;
    // The child of a folder with exactly this name; kNoNode when there is none.
    NodeId child(NodeId folder, std::string_view name) const;
    // The entry of a path given as bytes; "." and ".." are not resolved and a trailing "/" is ignored.
    // kNoNode when the path is not inside the scanned tree.
    NodeId lookup(std::string_view path) const;

    // Reads the names of consecutive entries from `from` on without allocating for each: next() gives
    // the name of from, from + 1, ... (the root's as empty), valid until the next call.
    class Names
    {
    public:
        Names(const ScanIndex &index, NodeId from);
        std::string_view next();

    private:
        const ScanIndex &m_index;
        const char *m_at = nullptr;
        NodeId m_skip = 0;
        NameRecords::Buffer m_name;
    };

    // The scan report (the keys the `scan` and `report` answers carry at the top level).
    const Json &report() const { return m_report; }
    ScanScope scope() const;
    std::uint64_t fileSize() const { return m_size; }

private:
    friend class Names;
    ScanIndex() = default;
    Failure readCopy(int fd, std::string &why);
    bool validBody() const;
    bool validRange(NodeId from, NodeId to, std::uint64_t &children) const;

    static std::uint64_t load(const char *at)
    {
        std::uint64_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    // Inlined with the column known: the offset and mask arithmetic then folds to a few instructions.
    template<Column c> [[gnu::always_inline]] std::uint64_t value(NodeId id) const
    {
        const std::size_t block = id >> kBlockShift;
        const std::uint64_t word = load(m_directory[c] + block * 8);
        const auto width = static_cast<unsigned>(word >> kWidthShift);
        const std::uint64_t base = load(m_bases[c] + block * m_baseWidths[c]) & m_baseMasks[c];
        const char *values = m_packed + (word & kOffsetMask);
        const unsigned slot = id & (kBlock - 1);
        if (width > kMaxPackedBits)
            return base + load(values + slot * 8);
        const unsigned at = slot * width;
        return base + ((load(values + at / 8) >> (at % 8)) & ((std::uint64_t(1) << width) - 1));
    }
    std::uint8_t info(NodeId id) const { return static_cast<std::uint8_t>(m_info[id]); }
    std::uint64_t folderRank(NodeId id) const
    {
        const std::uint64_t bits = load(m_folderBits + (id / 64) * 8);
        std::uint32_t before;
        std::memcpy(&before, m_folderRanks + (id / 64) * 4, 4);
        return before + static_cast<std::uint64_t>(__builtin_popcountll(bits & ((std::uint64_t(1) << (id % 64)) - 1)));
    }
    std::uint64_t restart(NodeId id) const
    {
        return load(m_restarts + std::size_t(id / 16) * m_restartWidth) & m_restartMask;
    }

    void *m_map = nullptr;
    std::uint64_t m_size = 0;
    std::size_t m_nodeCount = 0;
    const char *m_info = nullptr;
    const char *m_packed = nullptr;
    std::uint64_t m_packedSize = 0;
    std::array<const char *, kColumns> m_directory {};
    std::array<const char *, kColumns> m_bases {};
    std::array<unsigned, kColumns> m_baseWidths {};
    std::array<std::uint64_t, kColumns> m_baseMasks {};
    std::int64_t m_modifiedBase = 0, m_openedBase = 0;
    const char *m_names = nullptr;
    std::uint64_t m_namesSize = 0;
    const char *m_restarts = nullptr;
    unsigned m_restartWidth = 0;
    std::uint64_t m_restartMask = 0;
    const char *m_folderBits = nullptr;
    const char *m_folderRanks = nullptr;
    const FolderRecord *m_folders = nullptr;
    std::uint64_t m_folderCount = 0;
    const char *m_devices = nullptr;
    std::uint64_t m_deviceCount = 0;
    std::string m_root;
    Json m_report;
};

} // namespace sorvik::engine
