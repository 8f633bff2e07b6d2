#include "engine/scan/ScanIndex.h"

#include "engine/core/JsonText.h"
#include "engine/scan/IndexChecksum.h"
#include "engine/scan/NameRecords.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvik::engine {

const char *entryKindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Folder:
        return "folder";
    case EntryKind::File:
        return "file";
    case EntryKind::Symlink:
        return "symlink";
    case EntryKind::Other:
        break;
    }
    return "other";
}

const char *entryStateName(EntryState state)
{
    switch (state) {
    case EntryState::Read:
        break;
    case EntryState::Partial:
        return "partial";
    case EntryState::Unreadable:
        return "unreadable";
    case EntryState::Excluded:
        return "excluded";
    case EntryState::Deferred:
        return "deferred";
    }
    return "read";
}

ScanIndex::~ScanIndex()
{
    if (m_map)
        ::munmap(m_map, m_size);
}

namespace {

constexpr const char *kDamaged = "the saved scan is damaged";
constexpr std::size_t kVersionBytes = 16; // magic, version and header size: the same in every version
// No path the kernel takes is longer, so no scan root is.
constexpr std::uint64_t kMaxRootBytes = 4096;
// The report is a few small keys; a claim of more is damage, and is not read.
constexpr std::uint64_t kMaxReportBytes = std::uint64_t(1) << 20;
// A name record: what it shares with the previous name, its lengths, and a name no longer than a path.
constexpr std::uint64_t kMaxNameRecordBytes = 2 + 5 + kMaxRootBytes;
// A block whose every column takes 64 bits.
constexpr std::uint64_t kMaxBlockBytes = ScanIndex::kColumns * ScanIndex::kBlock * 8;

std::uint64_t padded(std::uint64_t n)
{
    return ((n + 7) & ~std::uint64_t(7)) + 8;
}

std::uint64_t maskOf(unsigned width)
{
    return width >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * width)) - 1;
}

bool headerSealed(ScanIndex::Header h)
{
    const std::uint64_t stored = h.headerChecksum;
    h.headerChecksum = 0;
    return XXH3_64bits(&h, sizeof h) == stored;
}

// Whether the file's data covers at least half its length. Our scans are written whole, so a file that
// is mostly holes claims what it does not hold (a few KiB on disk passing for GiBs), and reading it
// would allocate the claim. st_blocks answers for nearly every file; a file system that stores data
// compressed reports fewer blocks, and then the holes themselves are measured. A small file costs little
// whatever it claims.
bool holdsItsLength(int fd, const struct stat &st)
{
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size <= (std::uint64_t(1) << 20) || static_cast<std::uint64_t>(st.st_blocks) * 512 >= size / 2)
        return true;
    std::uint64_t data = 0;
    for (off_t at = 0; static_cast<std::uint64_t>(at) < size && data < size / 2;) {
        const off_t start = ::lseek(fd, at, SEEK_DATA);
        if (start < 0)
            return errno != ENXIO; // ENXIO: no data after `at`; any other failure tells nothing
        const off_t end = ::lseek(fd, start, SEEK_HOLE);
        if (end <= start)
            return true;
        data += static_cast<std::uint64_t>(end - start);
        at = end;
    }
    return data >= size / 2;
}

bool unsignedKeys(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_number_unsigned())
            return false;
    }
    return true;
}

bool objectOrAbsent(const Json &parent, const char *key)
{
    const auto it = parent.find(key);
    return it == parent.end() || it->is_object();
}

} // namespace

std::optional<ScanIndex::Layout> ScanIndex::layout(const Header &h, std::uint64_t maxSize)
{
    if (h.nodeCount == 0 || h.nodeCount >= kNoNode || h.folderCount == 0 || h.folderCount > h.nodeCount ||
        h.deviceCount > 65536 || h.namesSize > maxSize || h.packedSize > maxSize || h.packedSize % 8 != 0 ||
        h.namesSize > h.nodeCount * kMaxNameRecordBytes || h.rootSize > kMaxRootBytes ||
        h.reportSize > kMaxReportBytes ||
        std::any_of(std::begin(h.reserved), std::end(h.reserved), [](auto b) { return b; }))
        return std::nullopt;
    for (const std::uint8_t width : h.widths) {
        if (width > 8)
            return std::nullopt;
    }
    const std::uint64_t n = h.nodeCount;
    const std::uint64_t blocks = (n + kBlock - 1) / kBlock;
    if (h.packedSize > blocks * kMaxBlockBytes)
        return std::nullopt;
    Layout l;
    std::uint64_t at = sizeof(Header);
    const auto place = [&](std::uint64_t &where, std::uint64_t size) {
        where = at;
        at += padded(size);
    };
    place(l.directory, blocks * kColumns * 8);
    place(l.info, n);
    for (unsigned c = 0; c < kColumns; ++c)
        place(l.bases[c], blocks * h.widths[c]);
    place(l.packed, h.packedSize);
    place(l.names, h.namesSize);
    place(l.restarts, (n + 15) / 16 * h.widths[kColumns]);
    place(l.folderBits, (n + 63) / 64 * 8);
    place(l.folderRanks, (n + 63) / 64 * 4);
    place(l.folders, h.folderCount * sizeof(FolderRecord));
    place(l.devices, h.deviceCount * 8);
    place(l.times, 16);
    place(l.root, h.rootSize);
    l.report = at;
    at += h.reportSize;
    l.total = at;
    if (at > maxSize)
        return std::nullopt;
    return l;
}

bool ScanIndex::validReport(const Json &r)
{
    if (!r.is_object() || !unsignedKeys(r, { "started_at_unix_ms", "elapsed_ms" }))
        return false;
    if (r.contains("scan_id") && !r["scan_id"].is_string())
        return false;
    const auto scope = r.find("scope");
    if (scope == r.end() || !scope->is_object() || !scope->contains("kind") || !(*scope)["kind"].is_string())
        return false;
    if (const auto root = scope->find("root"); root != scope->end()) {
        if (!root->is_object() || !root->contains("display") || !(*root)["display"].is_string() ||
            (root->contains("lossy") && !(*root)["lossy"].is_boolean()))
            return false;
    }
    if (!objectOrAbsent(r, "metrics") || !objectOrAbsent(r, "read_errors") || !objectOrAbsent(r, "coverage_details"))
        return false;
    if (r.contains("metrics") && !unsignedKeys(r["metrics"], { "files_seen", "allocated_bytes" }))
        return false;
    if (r.contains("read_errors") && !unsignedKeys(r["read_errors"], { "actionable_total" }))
        return false;
    if (r.contains("coverage_details")) {
        const Json &coverage = r["coverage_details"];
        if (!objectOrAbsent(coverage, "capacity"))
            return false;
        if (coverage.contains("capacity")) {
            const Json &capacity = coverage["capacity"];
            if (!unsignedKeys(capacity, { "total_bytes", "used_bytes", "free_bytes", "hidden_bytes" }) ||
                (capacity.contains("volume_name") && !capacity["volume_name"].is_string()))
                return false;
        }
    }
    return true;
}

std::unique_ptr<ScanIndex> ScanIndex::open(const std::filesystem::path &file, std::string *error, Failure *failure)
{
    const auto fail = [&](Failure kind, std::string why) -> std::unique_ptr<ScanIndex> {
        if (error)
            *error = std::move(why);
        if (failure)
            *failure = kind;
        return nullptr;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return fail(Failure::Missing, "no saved scan");
        if (errno == ELOOP)
            return fail(Failure::Damaged, kDamaged);
        return fail(Failure::Unreadable, "cannot open the saved scan: " + std::string(std::strerror(errno)));
    }
    std::unique_ptr<ScanIndex> index(new ScanIndex);
    std::string why;
    const Failure read = index->readCopy(fd, why);
    ::close(fd);
    if (read != Failure::None)
        return fail(read, why.empty() ? std::string(kDamaged) : why);
    if (!index->validBody())
        return fail(Failure::Damaged, kDamaged);
    return index;
}

// Reads the file into memory of our own, not a shared mapping of it: a mapping would show whatever
// another program writes into the file later (cp over it, rsync --inplace, a restore) past the checks
// made here, and a file cut short under a mapping turns the next read of it into SIGBUS. The copy is
// checked once and then stays as checked. Our own writes replace the file by rename; the next open
// sees them. Every size the header claims is checked against the file's size, and the size against
// the data the file really holds, before anything is allocated for it.
ScanIndex::Failure ScanIndex::readCopy(int fd, std::string &why)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < kVersionBytes)
        return Failure::Damaged;
    const auto size = static_cast<std::uint64_t>(st.st_size);

    // Magic and version first: an index of another version is never read any further.
    Header h {};
    const ssize_t got = ::pread(fd, &h, sizeof h, 0);
    if (got < static_cast<ssize_t>(kVersionBytes) || std::memcmp(h.magic, "SRVKIDX", 8) != 0)
        return Failure::Damaged;
    if (h.version < kVersion) {
        why = "the saved scan is from an older version";
        return Failure::OlderVersion;
    }
    if (h.version > kVersion) {
        why = "the saved scan is from a newer version";
        return Failure::NewerVersion;
    }
    const auto l = layout(h, size);
    if (got != sizeof h || h.headerSize != sizeof h || !headerSealed(h) || !l || l->total != size ||
        h.totalSize != size || !holdsItsLength(fd, st))
        return Failure::Damaged;

    void *map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        why = "cannot read the saved scan: " + std::string(std::strerror(errno));
        return Failure::Unreadable;
    }
    m_map = map;
    m_size = size;
    char *copy = static_cast<char *>(map);
    for (std::uint64_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, copy + done, std::min<std::uint64_t>(size - done, std::uint64_t(1) << 30),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = "cannot read the saved scan: " + std::string(std::strerror(errno));
            return Failure::Unreadable;
        }
        if (n == 0)
            return Failure::Damaged; // cut short while read
        done += static_cast<std::uint64_t>(n);
    }
    ::mprotect(map, size, PROT_READ);
    const char *base = copy;
    // The file may have changed between the two reads: the header must be the one checked above.
    if (std::memcmp(base, &h, sizeof h) != 0)
        return Failure::Damaged;
    const unsigned threads =
        size < (std::uint64_t(16) << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (IndexChecksum::of(base + sizeof h, size - sizeof h, threads) != h.bodyChecksum)
        return Failure::Damaged;

    m_nodeCount = h.nodeCount;
    m_info = base + l->info;
    m_packed = base + l->packed;
    m_packedSize = h.packedSize;
    const std::uint64_t blocks = (m_nodeCount + kBlock - 1) / kBlock;
    for (unsigned c = 0; c < kColumns; ++c) {
        m_directory[c] = base + l->directory + c * blocks * 8;
        m_bases[c] = base + l->bases[c];
        m_baseWidths[c] = h.widths[c];
        m_baseMasks[c] = h.widths[c] ? maskOf(h.widths[c]) : 0;
    }
    std::memcpy(&m_modifiedBase, base + l->times, 8);
    std::memcpy(&m_openedBase, base + l->times + 8, 8);
    m_names = base + l->names;
    m_namesSize = h.namesSize;
    m_restarts = base + l->restarts;
    m_restartWidth = h.widths[kColumns];
    m_restartMask = h.widths[kColumns] ? maskOf(h.widths[kColumns]) : 0;
    m_folderBits = base + l->folderBits;
    m_folderRanks = base + l->folderRanks;
    m_folders = reinterpret_cast<const FolderRecord *>(base + l->folders);
    m_folderCount = h.folderCount;
    m_devices = base + l->devices;
    m_deviceCount = h.deviceCount;
    m_root.assign(base + l->root, h.rootSize);
    // Copying, comparing and printing a value recurse: a report nested deeper than ours ever are is damage.
    m_report = parseJsonText(std::string_view(base + l->report, h.reportSize));
    if (!validReport(m_report))
        return Failure::Damaged;
    return Failure::None;
}

// The tree, the folder table and the names hold; large indexes are checked on a few threads, each over
// whole blocks of 64 entries.
bool ScanIndex::validBody() const
{
    // First the directory, which every value read (and the checks below) goes through: each block's
    // values of a column follow the previous ones, and the last end the packed section, so every read
    // stays inside it.
    const std::uint64_t words = (m_nodeCount + kBlock - 1) / kBlock * kColumns;
    std::uint64_t next = 0;
    for (std::uint64_t i = 0; i < words; ++i) {
        const std::uint64_t word = load(m_directory[0] + i * 8);
        const auto bits = static_cast<unsigned>(word >> kWidthShift);
        if ((bits > kMaxPackedBits && bits != 64) || (word & kOffsetMask) != next)
            return false;
        next += bits * std::uint64_t(8);
    }
    if (next != m_packedSize)
        return false;
    if (kind(kRoot) != EntryKind::Folder || m_root.empty())
        return false;
    std::uint32_t first = 0, last = 0;
    std::memcpy(&first, m_folderRanks, 4);
    const std::uint64_t blocks = (m_nodeCount + 63) / 64;
    std::memcpy(&last, m_folderRanks + (blocks - 1) * 4, 4);
    const std::uint64_t tailBits = load(m_folderBits + (blocks - 1) * 8);
    if (first != 0 || last + static_cast<std::uint64_t>(__builtin_popcountll(tailBits)) != m_folderCount)
        return false;
    const unsigned threads = m_nodeCount < 100000 ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const std::uint64_t step = (blocks + threads - 1) / threads * 64;
    std::atomic<bool> holds { true };
    std::vector<std::uint64_t> children(threads, 0);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        const std::uint64_t from = std::min<std::uint64_t>(m_nodeCount, t * step);
        const std::uint64_t to = std::min<std::uint64_t>(m_nodeCount, from + step);
        pool.emplace_back([&, from, to, t] {
            if (from < to && !validRange(static_cast<NodeId>(from), static_cast<NodeId>(to), children[t]))
                holds = false;
        });
    }
    for (auto &th : pool)
        th.join();
    // Every entry but the root lies in its parent's range (validRange). When the ranges also add up to
    // exactly those entries, no entry lies in two of them: ranges neither overlap nor nest, so every
    // entry has one folder that lists it and a walk down the tree meets each entry once.
    std::uint64_t listed = 0;
    for (const std::uint64_t n : children)
        listed += n;
    return holds && listed == m_nodeCount - 1;
}

// Entries [from, to), from a multiple of 64: parents come before their children and children after
// their folder, so every walk up or down the tree moves through ids in one direction and ends. Adds
// the lengths of the folders' child ranges to children.
bool ScanIndex::validRange(NodeId from, NodeId to, std::uint64_t &children) const
{
    for (NodeId block = from / 64; block * std::uint64_t(64) < to; ++block) {
        std::uint32_t before = 0, after = 0;
        std::memcpy(&before, m_folderRanks + block * 4, 4);
        const std::uint64_t bits = load(m_folderBits + std::size_t(block) * 8);
        const std::uint64_t end = std::min<std::uint64_t>(to, (block + std::uint64_t(1)) * 64);
        if (end == (block + std::uint64_t(1)) * 64 && end < m_nodeCount) {
            std::memcpy(&after, m_folderRanks + (block + 1) * 4, 4);
            if (after != before + static_cast<std::uint64_t>(__builtin_popcountll(bits)))
                return false;
        } else if (end % 64 != 0 && (bits >> (end % 64)) != 0) {
            return false;
        }
    }
    const std::uint64_t deviceLimit = std::max<std::uint64_t>(m_deviceCount, 1);
    for (NodeId id = from; id < to; ++id) {
        const std::uint8_t i = info(id);
        const bool isFolder = EntryInfo::kind(i) == EntryKind::Folder;
        if (!EntryInfo::valid(i) || isFolder != bool((load(m_folderBits + (id / 64) * 8) >> (id % 64)) & 1) ||
            value<kDevice>(id) >= deviceLimit)
            return false;
        if (isFolder) {
            const FolderRecord *f = folder(id);
            if (!f ||
                (f->childCount > 0 &&
                 (f->firstChild <= id || f->firstChild >= m_nodeCount || f->childCount > m_nodeCount - f->firstChild)))
                return false;
            children += f->childCount;
        }
        if (id == kRoot)
            continue;
        const std::uint64_t p = value<kParent>(id);
        const FolderRecord *pf = p < id ? folder(static_cast<NodeId>(p)) : nullptr;
        if (!pf || id < pf->firstChild || id - pf->firstChild >= pf->childCount)
            return false;
    }
    // Names: each run of 16 records starts where its restart says, and ends where the next one starts.
    // (The padding after the names section and the restarts after it are the 16 bytes a record may be
    // read past.)
    NameRecords::Buffer name;
    for (NodeId start = from; start < to; start += NameRecords::kRestartEvery) {
        const std::uint64_t offset = restart(start);
        const NodeId end = std::min<NodeId>(to, start + NameRecords::kRestartEvery);
        const std::uint64_t limit = end < m_nodeCount ? restart(end) : m_namesSize;
        if (offset > limit || limit > m_namesSize)
            return false;
        const char *at = m_names + offset;
        name.size = 0;
        for (NodeId id = start; id < end; ++id) {
            if (!NameRecords::next(at, m_names + limit, name) || (id == kRoot) != (name.size == 0))
                return false;
        }
        if (at != m_names + limit)
            return false;
    }
    return true;
}

std::optional<std::string> ScanIndex::peekRoot(const std::filesystem::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    Header h {};
    std::optional<std::string> root;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, &h, sizeof h, 0) == sizeof h &&
        std::memcmp(h.magic, "SRVKIDX", 8) == 0 && h.version == kVersion && h.headerSize == sizeof h &&
        headerSealed(h)) {
        const auto l = layout(h, static_cast<std::uint64_t>(st.st_size));
        std::string text(l ? h.rootSize : 0, '\0');
        if (l &&
            ::pread(fd, text.data(), text.size(), static_cast<off_t>(l->root)) == static_cast<ssize_t>(text.size()))
            root = std::move(text);
    }
    ::close(fd);
    return root;
}

std::unique_ptr<ScanIndex> ScanIndex::openForScope(const std::filesystem::path &dataDir, const ScanScope &scope,
                                                   std::string *error, Failure *failure)
{
    auto index = open(scope.indexFile(dataDir), error, failure);
    // A hash collision between two folders would show the wrong folder's scan: check the root.
    if (index && index->name(kRoot) != scope.root) {
        if (error)
            *error = "no saved scan";
        if (failure)
            *failure = Failure::Missing;
        return nullptr;
    }
    return index;
}

ScanIndex::Names::Names(const ScanIndex &index, NodeId from)
    : m_index(index)
{
    if (from >= index.m_nodeCount)
        return;
    const NodeId start = from - from % NameRecords::kRestartEvery;
    const std::uint64_t offset = index.restart(start);
    m_at = offset <= index.m_namesSize ? index.m_names + offset : nullptr;
    m_skip = from - start;
}

std::string_view ScanIndex::Names::next()
{
    const char *end = m_index.m_names + m_index.m_namesSize;
    for (; m_skip > 0; --m_skip) {
        if (!m_at || !NameRecords::next(m_at, end, m_name))
            m_at = nullptr;
    }
    if (!m_at || !NameRecords::next(m_at, end, m_name)) {
        m_at = nullptr;
        return {};
    }
    return m_name.view();
}

std::string ScanIndex::name(NodeId id) const
{
    if (id == kRoot)
        return m_root;
    if (id >= m_nodeCount)
        return {};
    Names names(*this, id);
    return std::string(names.next());
}

std::string ScanIndex::path(NodeId id) const
{
    std::vector<NodeId> chain;
    for (NodeId n = id; n < m_nodeCount; n = parent(n))
        chain.push_back(n);
    if (chain.empty())
        return {};
    std::string out = name(chain.back());
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += name(*it);
    }
    return out;
}

ScanIndex::Children ScanIndex::children(NodeId id) const
{
    const FolderRecord *f = id < m_nodeCount ? folder(id) : nullptr;
    if (!f || f->childCount == 0 || f->firstChild <= id || f->firstChild >= m_nodeCount ||
        f->childCount > m_nodeCount - f->firstChild)
        return {};
    return { f->firstChild, f->childCount };
}

NodeId ScanIndex::child(NodeId folder, std::string_view childName) const
{
    const Children kids = children(folder);
    if (kids.size() == 0)
        return kNoNode;
    Names names(*this, kids.first);
    for (NodeId c : kids) {
        if (names.next() == childName)
            return c;
    }
    return kNoNode;
}

NodeId ScanIndex::lookup(std::string_view p) const
{
    const std::string_view root = m_root;
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    if (p == root)
        return kRoot;
    std::string_view rest;
    if (root == "/") {
        if (p.empty() || p[0] != '/')
            return kNoNode;
        rest = p.substr(1);
    } else {
        if (p.size() <= root.size() || p.substr(0, root.size()) != root || p[root.size()] != '/')
            return kNoNode;
        rest = p.substr(root.size() + 1);
    }
    NodeId at = kRoot;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty())
            continue;
        at = child(at, part);
        if (at == kNoNode)
            return kNoNode;
    }
    return at;
}

ScanScope ScanIndex::scope() const
{
    ScanScope s;
    s.root = m_root;
    const auto scope = m_report.find("scope");
    if (scope != m_report.end() && scope->is_object() && scope->value("kind", "") == "path")
        s.kind = ScanScope::Kind::Path;
    return s;
}

} // namespace sorvik::engine
