#include "engine/scan/ScanIndexWriter.h"

#include "engine/core/FileUtil.h"
#include "engine/scan/IndexChecksum.h"
#include "engine/scan/NameRecords.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

// Column widths, time bases and section sizes; false when the folders do not cover every entry.
bool plan(const ScanTable &t, const std::string &reportText, Plan &p)
{
    ScanIndex::Header &h = p.header;
    std::memcpy(h.magic, "SRVKIDX", 8);
    h.version = ScanIndex::kVersion;
    h.headerSize = sizeof h;
    h.nodeCount = t.nodeCount;
    h.folderCount = t.folders.size();
    h.deviceCount = t.devices.size();
    std::uint64_t blocks = 0, logical = 0, inode = 0, device = 0;
    std::int64_t modifiedMin = INT64_MAX, modifiedMax = INT64_MIN, openedMin = INT64_MAX, openedMax = INT64_MIN;
    forEachNode(t, [&](const ScanTable::Chunk &c, std::size_t i) {
        blocks = std::max(blocks, c.blocks(i));
        logical = std::max(logical, c.logicalBytes(i));
        inode = std::max(inode, c.inode[i]);
        device = std::max<std::uint64_t>(device, c.device[i]);
        modifiedMin = std::min(modifiedMin, c.modifiedMs[i]);
        modifiedMax = std::max(modifiedMax, c.modifiedMs[i]);
        openedMin = std::min(openedMin, c.openedMs[i]);
        openedMax = std::max(openedMax, c.openedMs[i]);
    });
    p.modifiedBase = modifiedMin;
    p.openedBase = openedMin;
    h.widths[ScanIndex::kInfo] = 1;
    h.widths[ScanIndex::kParent] = static_cast<std::uint8_t>(widthOf(t.nodeCount - 1));
    h.widths[ScanIndex::kBlocks] = static_cast<std::uint8_t>(widthOf(blocks));
    h.widths[ScanIndex::kLogical] = static_cast<std::uint8_t>(widthOf(logical));
    h.widths[ScanIndex::kModified] = static_cast<std::uint8_t>(
        widthOf(static_cast<std::uint64_t>(modifiedMax) - static_cast<std::uint64_t>(modifiedMin)));
    h.widths[ScanIndex::kOpened] = static_cast<std::uint8_t>(
        widthOf(static_cast<std::uint64_t>(openedMax) - static_cast<std::uint64_t>(openedMin)));
    h.widths[ScanIndex::kInode] = static_cast<std::uint8_t>(widthOf(inode));
    h.widths[ScanIndex::kDevice] = static_cast<std::uint8_t>(widthOf(device));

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
    h.widths[ScanIndex::kColumns] = static_cast<std::uint8_t>(widthOf(h.namesSize));
    h.rootSize = t.root.size();
    h.reportSize = reportText.size();
    return true;
}

template<typename Value> void column(Output &out, const ScanTable &t, unsigned width, Value value)
{
    forEachNode(t, [&](const ScanTable::Chunk &c, std::size_t i) { out.value(value(c, i), width); });
}

void parents(Output &out, const Plan &p, unsigned width)
{
    out.value(0, width); // the root's
    for (const Folder *f : p.byFirstChild) {
        for (std::uint32_t i = 0; i < f->childCount; ++i)
            out.value(f->id, width);
    }
}

// The name records, and the offset of every 16th one; false when a folder's records do not decode.
bool names(Output &out, const Plan &p, std::vector<std::uint64_t> &restarts)
{
    const std::uint64_t start = out.position();
    out.bytes("\0\0", 2);
    restarts.assign((p.header.nodeCount + 15) / 16, 0);
    for (const Folder *f : p.byFirstChild) {
        const char *at = f->names;
        const char *end = f->names + f->namesSize;
        // Checking a record needs only the previous name's length, not the name itself.
        std::size_t length = 0, shared = 0;
        std::string_view rest;
        for (NodeId id = f->firstChild; id < f->firstChild + f->childCount; ++id) {
            const char *record = at;
            if (NameRecords::restartsAt(id)) {
                restarts[id / 16] = out.position() - start + static_cast<std::uint64_t>(record - f->names);
                if (record < end && *record != 0)
                    return false;
            }
            if (!NameRecords::read(at, end, length, shared, rest))
                return false;
            length = shared + rest.size();
        }
        if (at != end || (f->namesSize > 0 && f->names[0] != 0))
            return false;
        out.bytes(f->names, f->namesSize);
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
    using C = ScanTable::Chunk;
    column(out, table, w[ScanIndex::kInfo], [](const C &c, std::size_t i) { return c.info[i]; });
    out.padTo(layout->columns[ScanIndex::kParent]);
    parents(out, p, w[ScanIndex::kParent]);
    out.padTo(layout->columns[ScanIndex::kBlocks]);
    column(out, table, w[ScanIndex::kBlocks], [](const C &c, std::size_t i) { return c.blocks(i); });
    out.padTo(layout->columns[ScanIndex::kLogical]);
    column(out, table, w[ScanIndex::kLogical], [](const C &c, std::size_t i) { return c.logicalBytes(i); });
    out.padTo(layout->columns[ScanIndex::kModified]);
    const auto modifiedBase = static_cast<std::uint64_t>(p.modifiedBase);
    column(out, table, w[ScanIndex::kModified],
           [&](const C &c, std::size_t i) { return static_cast<std::uint64_t>(c.modifiedMs[i]) - modifiedBase; });
    out.padTo(layout->columns[ScanIndex::kOpened]);
    const auto openedBase = static_cast<std::uint64_t>(p.openedBase);
    column(out, table, w[ScanIndex::kOpened],
           [&](const C &c, std::size_t i) { return static_cast<std::uint64_t>(c.openedMs[i]) - openedBase; });
    out.padTo(layout->columns[ScanIndex::kInode]);
    column(out, table, w[ScanIndex::kInode], [](const C &c, std::size_t i) { return c.inode[i]; });
    out.padTo(layout->columns[ScanIndex::kDevice]);
    column(out, table, w[ScanIndex::kDevice], [](const C &c, std::size_t i) { return c.device[i]; });

    out.padTo(layout->names);
    std::vector<std::uint64_t> restarts;
    bool ok = names(out, p, restarts);
    out.padTo(layout->restarts);
    for (const std::uint64_t r : restarts)
        out.value(r, w[ScanIndex::kColumns]);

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
        return fail("Cannot write " + tmp + ": " + std::strerror(saved));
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
