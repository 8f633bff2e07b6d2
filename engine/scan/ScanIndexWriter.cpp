#include "engine/scan/ScanIndexWriter.h"

#include "engine/core/FileUtil.h"
#include "engine/scan/IndexChecksum.h"
#include "engine/scan/NameFile.h"
#include "engine/scan/NameRecords.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace sorvik::engine {

namespace {

unsigned widthOf(std::uint64_t largest)
{
    unsigned width = 0;
    for (; largest; largest >>= 8)
        ++width;
    return width;
}

bool writeAll(int fd, const char *p, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sequential output through one buffer; everything after the header goes into the body checksum.
class Output
{
public:
    explicit Output(int fd)
        : m_fd(fd)
        , m_buffer(new char[kBuffer])
    { }

    void bytes(const void *data, std::size_t size)
    {
        const char *p = static_cast<const char *>(data);
        while (size > 0) {
            const std::size_t take = std::min(size, kBuffer - m_used);
            std::memcpy(m_buffer.get() + m_used, p, take);
            m_used += take;
            p += take;
            size -= take;
            if (m_used == kBuffer)
                flush();
        }
    }
    // The low `width` bytes of value (little endian). Called for every entry of every column, so it
    // stores all eight bytes and keeps the ones it wants.
    void value(std::uint64_t value, unsigned width)
    {
        if (m_used + 8 > kBuffer)
            flush();
        std::memcpy(m_buffer.get() + m_used, &value, 8);
        m_used += width;
    }
    // Zeros up to the given file offset.
    void padTo(std::uint64_t offset)
    {
        static const char zeros[64] = {};
        while (m_written + m_used < offset)
            bytes(zeros, static_cast<std::size_t>(std::min<std::uint64_t>(64, offset - m_written - m_used)));
    }
    std::uint64_t position() const { return m_written + m_used; }
    bool flush()
    {
        if (m_ok && !writeAll(m_fd, m_buffer.get(), m_used))
            m_ok = false;
        const std::size_t header = sizeof(ScanIndex::Header);
        const std::size_t skip = m_written < header ? std::min<std::size_t>(m_used, header - m_written) : 0;
        m_checksum.update(m_buffer.get() + skip, m_used - skip);
        m_written += m_used;
        m_used = 0;
        return m_ok;
    }
    std::uint64_t checksum() { return m_checksum.digest(); }

private:
    // Written in pieces of 1 MiB: from 2 MiB on, the kernel tries huge page-cache pages for each
    // write, which on a machine short of free memory means compacting memory first (a saved scan of
    // ten million entries then took seconds to write instead of a fraction of one).
    static constexpr std::size_t kBuffer = std::size_t(1) << 20;
    int m_fd;
    bool m_ok = true;
    std::uint64_t m_written = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    IndexChecksum m_checksum;
};

using Folder = ScanTable::Folder;

struct Plan
{
    ScanIndex::Header header {};
    std::int64_t modifiedBase = 0, openedBase = 0; // the earliest times
    std::uint64_t blocks = 0; // of 64 entries
    std::vector<std::uint64_t> directory; // per column, per block: offset and bits (ScanIndex)
    std::vector<std::uint64_t> bases; // per column, per block
    std::vector<const Folder *> byId; // folders in id order
    std::vector<const Folder *> byFirstChild; // folders with children, in the order of their children
};

template<typename Each> void forEachNode(const ScanTable &t, Each each)
{
    for (std::uint64_t first = 0; first < t.nodeCount; first += ScanTable::kChunk) {
        const ScanTable::Chunk &c = *t.chunks[first >> ScanTable::kChunkShift];
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(ScanTable::kChunk, t.nodeCount - first));
        for (std::size_t i = 0; i < count; ++i)
            each(c, i);
    }
}

constexpr unsigned kColumns = ScanIndex::kColumns;
constexpr NodeId kBlock = ScanIndex::kBlock;
using BlockValues = std::uint64_t[kColumns][kBlock];

// The values of every column, one block of ids after the other from the first.
class BlockReader
{
public:
    BlockReader(const ScanTable &t, const Plan &p)
        : m_table(t)
        , m_plan(p)
    { }

    // Fills the values of the next block, of every column or of one; slots past the last entry repeat
    // the block's first value.
    void next(BlockValues &values, unsigned only = kColumns)
    {
        const auto wanted = [only](unsigned c) {
            return only == kColumns || only == c;
        };
        const std::uint64_t first = m_block++ * kBlock;
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(kBlock, m_table.nodeCount - first));
        const auto modifiedBase = static_cast<std::uint64_t>(m_plan.modifiedBase);
        const auto openedBase = static_cast<std::uint64_t>(m_plan.openedBase);
        for (unsigned i = 0; i < count; ++i) {
            const std::uint64_t id = first + i;
            const ScanTable::Chunk &c = *m_table.chunks[id >> ScanTable::kChunkShift];
            const std::size_t at = id & (ScanTable::kChunk - 1);
            if (wanted(ScanIndex::kParent))
                values[ScanIndex::kParent][i] = id == 0 ? 0 : nextParent();
            if (wanted(ScanIndex::kBlocks))
                values[ScanIndex::kBlocks][i] = c.blocks(at);
            if (wanted(ScanIndex::kLogical))
                values[ScanIndex::kLogical][i] = c.logicalBytes(at);
            if (wanted(ScanIndex::kModified))
                values[ScanIndex::kModified][i] = static_cast<std::uint64_t>(c.modifiedMs(at)) - modifiedBase;
            if (wanted(ScanIndex::kOpened))
                values[ScanIndex::kOpened][i] = static_cast<std::uint64_t>(c.openedMs(at)) - openedBase;
            if (wanted(ScanIndex::kInode))
                values[ScanIndex::kInode][i] = c.inode(at);
            if (wanted(ScanIndex::kDevice))
                values[ScanIndex::kDevice][i] = c.device(at);
        }
        for (unsigned c = 0; c < kColumns; ++c) {
            if (wanted(c))
                std::fill(values[c] + count, values[c] + kBlock, values[c][0]);
        }
    }

private:
    // Parents in id order: the folders with children, in the order of their children (plan() checked
    // that they cover every id after the root).
    std::uint64_t nextParent()
    {
        while (m_left == 0) {
            const Folder *f = m_plan.byFirstChild[m_folder++];
            m_left = f->childCount;
            m_parent = f->id;
        }
        --m_left;
        return m_parent;
    }

    const ScanTable &m_table;
    const Plan &m_plan;
    std::uint64_t m_block = 0;
    std::size_t m_folder = 0;
    std::uint32_t m_left = 0;
    NodeId m_parent = 0;
};

// Bits per value of a block's column whose values lie within `range` of its base.
std::uint8_t bitsOf(std::uint64_t range)
{
    const unsigned bits = range ? 64 - static_cast<unsigned>(__builtin_clzll(range)) : 0;
    return static_cast<std::uint8_t>(bits > ScanIndex::kMaxPackedBits ? 64 : bits);
}

// Each block's base and bits per column, where its values start, and the byte widths of the bases.
void planBlocks(const ScanTable &t, Plan &p)
{
    const std::uint64_t blocks = (t.nodeCount + kBlock - 1) / kBlock;
    p.blocks = blocks;
    p.directory.assign(blocks * kColumns, 0);
    p.bases.assign(blocks * kColumns, 0);
    std::array<std::uint64_t, kColumns> largestBase {};
    BlockReader reader(t, p);
    BlockValues values;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        reader.next(values);
        for (unsigned c = 0; c < kColumns; ++c) {
            const auto [low, high] = std::minmax_element(std::begin(values[c]), std::end(values[c]));
            p.directory[c * blocks + b] = std::uint64_t(bitsOf(*high - *low)) << ScanIndex::kWidthShift;
            p.bases[c * blocks + b] = *low;
            largestBase[c] = std::max(largestBase[c], *low);
        }
    }
    std::uint64_t packed = 0;
    for (std::uint64_t &word : p.directory) {
        word |= packed;
        packed += (word >> ScanIndex::kWidthShift) * 8;
    }
    p.header.packedSize = packed;
    for (unsigned c = 0; c < kColumns; ++c)
        p.header.widths[c] = static_cast<std::uint8_t>(widthOf(largestBase[c]));
}

// One block's column: each value less the base in `bits` bits, 64 of them (8 * bits bytes).
void pack(const std::uint64_t (&values)[kBlock], std::uint64_t base, unsigned bits, char *out)
{
    std::memset(out, 0, std::size_t(bits) * 8 + 8);
    for (unsigned i = 0; i < kBlock; ++i) {
        const std::uint64_t v = values[i] - base;
        if (bits == 64) {
            std::memcpy(out + i * 8, &v, 8);
            continue;
        }
        const unsigned at = i * bits;
        std::uint64_t word;
        std::memcpy(&word, out + at / 8, 8);
        word |= v << (at % 8);
        std::memcpy(out + at / 8, &word, 8);
    }
}

// Time bases, each block's bases and widths, and section sizes; false when the folders do not cover
// every entry.
bool plan(const ScanTable &t, const std::string &reportText, Plan &p)
{
    ScanIndex::Header &h = p.header;
    std::memcpy(h.magic, "SRVKIDX", 8);
    h.version = ScanIndex::kVersion;
    h.headerSize = sizeof h;
    h.nodeCount = t.nodeCount;
    h.folderCount = t.folders.size();
    h.deviceCount = t.devices.size();
    std::int64_t modifiedMin = INT64_MAX, openedMin = INT64_MAX;
    forEachNode(t, [&](const ScanTable::Chunk &c, std::size_t i) {
        modifiedMin = std::min(modifiedMin, c.modifiedMs(i));
        openedMin = std::min(openedMin, c.openedMs(i));
    });
    p.modifiedBase = modifiedMin;
    p.openedBase = openedMin;

    p.byId.assign(t.folders.begin(), t.folders.end());
    std::sort(p.byId.begin(), p.byId.end(), [](const Folder *a, const Folder *b) { return a->id < b->id; });
    h.namesSize = 2; // the root's empty record
    NodeId next = 1;
    for (const Folder *f : p.byId) {
        if (f->childCount > 0)
            p.byFirstChild.push_back(f);
    }
    std::sort(p.byFirstChild.begin(), p.byFirstChild.end(),
              [](const Folder *a, const Folder *b) { return a->firstChild < b->firstChild; });
    for (const Folder *f : p.byFirstChild) {
        if (f->firstChild != next || f->id >= f->firstChild)
            return false;
        next += f->childCount;
        h.namesSize += f->namesSize;
    }
    if (next != t.nodeCount || p.byId.empty() || p.byId.front()->id != ScanIndex::kRoot)
        return false;
    planBlocks(t, p);
    h.widths[ScanIndex::kColumns] = static_cast<std::uint8_t>(widthOf(h.namesSize));
    h.rootSize = t.root.size();
    h.reportSize = reportText.size();
    return true;
}

// The name records, and the offset of every 16th one (kept as the index stores them, in the width of
// the names' size); false when a folder's records do not decode or cannot be read back from the
// table's name file (*unread says why).
bool names(Output &out, const ScanTable &t, const Plan &p, std::vector<char> &restarts, std::string *unread)
{
    const std::uint64_t start = out.position();
    out.bytes("\0\0", 2);
    const unsigned width = p.header.widths[ScanIndex::kColumns];
    restarts.assign((p.header.nodeCount + 15) / 16 * width, 0);
    // The folders come in the order their children were numbered, which is the order the walk's
    // workers read them in: each worker's records are then read forward, one window each.
    std::optional<NameFile::Reader> reader;
    if (t.nameFile)
        reader.emplace(*t.nameFile, t.nameFile->appenders() + 1);
    for (const Folder *f : p.byFirstChild) {
        const char *names = reader ? reader->get(f->namesAt, f->namesSize) : f->names;
        if (!names) {
            *unread =
                std::string("Cannot read the scan's names back from their temporary file: ") + std::strerror(errno);
            return false;
        }
        const char *at = names;
        const char *end = names + f->namesSize;
        // Checking a record needs only the previous name's length, not the name itself.
        // A restart, and the folder's first record, share nothing.
        std::size_t length = 0, shared = 0, suffix = 0;
        std::string_view rest;
        for (NodeId id = f->firstChild; id < f->firstChild + f->childCount; ++id) {
            const char *record = at;
            const bool restart = NameRecords::restartsAt(id) || id == f->firstChild;
            if (NameRecords::restartsAt(id)) {
                const std::uint64_t offset = out.position() - start + static_cast<std::uint64_t>(record - names);
                std::memcpy(restarts.data() + id / 16 * width, &offset, width); // little endian
            }
            if (!NameRecords::read(at, end, restart ? 0 : length, shared, suffix, rest))
                return false;
            length = shared + rest.size() + suffix;
        }
        if (at != end)
            return false;
        out.bytes(names, f->namesSize);
    }
    return true;
}

} // namespace

bool ScanIndexWriter::write(const std::filesystem::path &file, const ScanTable &table, const Json &report,
                            std::string *error)
{
    const auto fail = [&](const std::string &what) {
        if (error)
            *error = what;
        return false;
    };
    const std::string reportText = report.dump(-1, ' ', false, Json::error_handler_t::replace);
    Plan p;
    if (table.nodeCount == 0 || !plan(table, reportText, p))
        return fail("The scan's entries do not form one tree.");
    ScanIndex::Header &h = p.header;
    const auto layout = ScanIndex::layout(h, UINT64_MAX);
    if (!layout)
        return fail("The scan is too large to save.");

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return fail("Cannot create " + file.parent_path().string() + ": " + ec.message());
    removeStaleTemporaries(file);
    const std::string tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail("Cannot create " + tmp + ": " + std::strerror(errno));

    Output out(fd);
    out.padTo(sizeof h); // the header comes last: until it is there, nothing takes the file for an index
    const auto &w = h.widths;
    out.bytes(p.directory.data(), p.directory.size() * 8);
    out.padTo(layout->info);
    for (std::uint64_t first = 0; first < table.nodeCount; first += ScanTable::kChunk)
        out.bytes(table.chunks[first >> ScanTable::kChunkShift]->info,
                  static_cast<std::size_t>(std::min<std::uint64_t>(ScanTable::kChunk, table.nodeCount - first)));
    for (unsigned c = 0; c < kColumns; ++c) {
        out.padTo(layout->bases[c]);
        for (std::uint64_t b = 0; b < p.blocks; ++b)
            out.value(p.bases[c * p.blocks + b], w[c]);
    }
    out.padTo(layout->packed);
    BlockValues values;
    char packed[kBlock * 8 + 8];
    for (unsigned c = 0; c < kColumns; ++c) {
        BlockReader reader(table, p);
        for (std::uint64_t b = 0; b < p.blocks; ++b) {
            reader.next(values, c);
            const auto bits = static_cast<unsigned>(p.directory[c * p.blocks + b] >> ScanIndex::kWidthShift);
            pack(values[c], p.bases[c * p.blocks + b], bits, packed);
            out.bytes(packed, std::size_t(bits) * 8);
        }
    }

    out.padTo(layout->names);
    std::vector<char> restarts;
    std::string unread;
    bool ok = names(out, table, p, restarts, &unread);
    out.padTo(layout->restarts);
    out.bytes(restarts.data(), restarts.size());

    out.padTo(layout->folderBits);
    const std::size_t blocks = static_cast<std::size_t>((h.nodeCount + 63) / 64);
    std::vector<std::uint64_t> bits(blocks, 0);
    for (const Folder *f : p.byId)
        bits[f->id / 64] |= std::uint64_t(1) << (f->id % 64);
    out.bytes(bits.data(), bits.size() * 8);
    out.padTo(layout->folderRanks);
    std::uint32_t before = 0;
    for (const std::uint64_t b : bits) {
        out.bytes(&before, 4);
        before += static_cast<std::uint32_t>(__builtin_popcountll(b));
    }
    out.padTo(layout->folders);
    for (const Folder *f : p.byId) {
        const ScanIndex::FolderRecord r { f->firstChild, f->childCount, f->allocatedBytes, f->logicalBytes, f->files };
        out.bytes(&r, sizeof r);
    }
    out.padTo(layout->devices);
    out.bytes(table.devices.data(), table.devices.size() * 8);
    out.padTo(layout->times);
    out.bytes(&p.modifiedBase, 8);
    out.bytes(&p.openedBase, 8);
    out.padTo(layout->root);
    out.bytes(table.root.data(), table.root.size());
    out.padTo(layout->report);
    out.bytes(reportText.data(), reportText.size());
    ok = out.flush() && ok && out.position() == layout->total;
    h.totalSize = layout->total;
    h.bodyChecksum = out.checksum();
    h.headerChecksum = 0;
    h.headerChecksum = XXH3_64bits(&h, sizeof h);
    ok = ok && ::pwrite(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    if (!ok) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(unread.empty() ? "Cannot write " + tmp + ": " + std::strerror(saved) : unread);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("Cannot write " + tmp + ": " + std::strerror(errno));
    }
    // Swap the new file in and then drop the old one: replacing a file by rename makes ext4 write the
    // new file's data out at once (its guard against empty files after a crash), which would hold up the
    // answer for the whole index; an exchange does not. Either way a reader sees the old or the new file.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(tmp.c_str());
        return true;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        return fail("Cannot save " + file.string() + ": " + std::strerror(saved));
    }
    return true;
}

} // namespace sorvik::engine
