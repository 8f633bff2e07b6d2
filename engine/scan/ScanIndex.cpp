#include "engine/scan/ScanIndex.h"

#include "engine/scan/IndexChecksum.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorvik::engine {

const char *entryKindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Folder: return "folder";
    case EntryKind::File: return "file";
    case EntryKind::Symlink: return "symlink";
    case EntryKind::Other: break;
    }
    return "other";
}

const char *entryStateName(EntryState state)
{
    switch (state) {
    case EntryState::Read: break;
    case EntryState::Partial: return "partial";
    case EntryState::Unreadable: return "unreadable";
    case EntryState::Excluded: return "excluded";
    case EntryState::Deferred: return "deferred";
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

// The header's sections lie in order inside a file of `size` bytes, without any sum wrapping around.
bool sectionsFit(const ScanIndex::Header &h, std::uint64_t size)
{
    const auto fits = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    const std::uint64_t maxNodes = (size - sizeof h) / sizeof(IndexNode);
    return h.totalSize == size && h.nodesOffset == sizeof h && h.nodeCount > 0 && h.nodeCount < ScanIndex::kNoNode &&
        h.nodeCount <= maxNodes && h.namesOffset == h.nodesOffset + h.nodeCount * sizeof(IndexNode) &&
        fits(h.namesOffset, h.namesSize) && h.reportOffset == h.namesOffset + h.namesSize &&
        fits(h.reportOffset, h.reportSize) && h.reportOffset + h.reportSize == size;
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
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < sizeof(Header)) {
        ::close(fd);
        return fail(Failure::Damaged, kDamaged);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return fail(Failure::Unreadable, "cannot map the saved scan: " + std::string(std::strerror(errno)));

    std::unique_ptr<ScanIndex> index(new ScanIndex);
    index->m_map = map;
    index->m_size = size;

    Header h;
    std::memcpy(&h, map, sizeof h);
    const std::uint64_t stored = h.headerChecksum;
    h.headerChecksum = 0;
    if (std::memcmp(h.magic, "SRVKIDX", 8) != 0)
        return fail(Failure::Damaged, kDamaged);
    if (h.version != kVersion || h.headerSize != sizeof(Header))
        return fail(Failure::OtherVersion, "the saved scan has another format version");
    if (XXH3_64bits(&h, sizeof h) != stored || !sectionsFit(h, size))
        return fail(Failure::Damaged, kDamaged);
    const char *base = static_cast<const char *>(map);
    index->m_nodes = reinterpret_cast<const IndexNode *>(base + h.nodesOffset);
    index->m_nodeCount = h.nodeCount;
    index->m_names = base + h.namesOffset;
    index->m_namesSize = h.namesSize;
    if (!index->verified(base + h.nodesOffset, size - h.nodesOffset, h.bodyChecksum))
        return fail(Failure::Damaged, kDamaged);
    index->m_report = Json::parse(base + h.reportOffset, base + h.reportOffset + h.reportSize, nullptr, false);
    if (!validReport(index->m_report))
        return fail(Failure::Damaged, kDamaged);
    return index;
}

// The body matches its checksum, and the tree holds: each block's nodes are checked on the thread that
// hashed the block, while it is in the cache. Large indexes are checked on a few threads.
bool ScanIndex::verified(const char *body, std::uint64_t size, std::uint64_t checksum) const
{
    const IndexNode &root = m_nodes[0];
    if (root.parent != kNoNode || root.kind != EntryKind::Folder)
        return false;
    const unsigned threads =
        size < (std::uint64_t(16) << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<bool> treeHolds { true };
    const auto nodesFrom = [&](std::uint64_t offset) {
        return std::min<std::uint64_t>(m_nodeCount, (offset + sizeof(IndexNode) - 1) / sizeof(IndexNode));
    };
    const std::uint64_t sum = IndexChecksum::of(body, size, threads, [&](std::uint64_t from, std::uint64_t to) {
        if (!validNodes(nodesFrom(from), nodesFrom(to)))
            treeHolds = false;
    });
    return sum == checksum && treeHolds;
}

// Parents come before their children and children after their folder, so every walk up or down the
// tree moves through ids in one direction and ends.
bool ScanIndex::validNodes(std::size_t from, std::size_t to) const
{
    for (std::size_t id = from; id < to; ++id) {
        const IndexNode &n = m_nodes[id];
        if (n.kind > EntryKind::Other || n.state > EntryState::Deferred || n.nameOffset > m_namesSize ||
            n.nameLength > m_namesSize - n.nameOffset)
            return false;
        if (n.childCount > 0 &&
            (n.kind != EntryKind::Folder || n.firstChild <= id || n.firstChild >= m_nodeCount ||
             n.childCount > m_nodeCount - n.firstChild))
            return false;
        if (id == 0)
            continue;
        if (n.parent >= id)
            return false;
        const IndexNode &p = m_nodes[n.parent];
        if (p.kind != EntryKind::Folder || id < p.firstChild || id - p.firstChild >= p.childCount)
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
    IndexNode root;
    std::optional<std::string> name;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, &h, sizeof h, 0) == sizeof h) {
        const std::uint64_t stored = h.headerChecksum;
        h.headerChecksum = 0;
        if (std::memcmp(h.magic, "SRVKIDX", 8) == 0 && h.version == kVersion && XXH3_64bits(&h, sizeof h) == stored &&
            sectionsFit(h, static_cast<std::uint64_t>(st.st_size)) &&
            ::pread(fd, &root, sizeof root, static_cast<off_t>(h.nodesOffset)) == sizeof root &&
            root.nameOffset <= h.namesSize && root.nameLength <= h.namesSize - root.nameOffset) {
            std::string text(root.nameLength, '\0');
            if (::pread(fd, text.data(), text.size(), static_cast<off_t>(h.namesOffset + root.nameOffset)) ==
                static_cast<ssize_t>(text.size()))
                name = std::move(text);
        }
    }
    ::close(fd);
    return name;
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

std::string_view ScanIndex::name(NodeId id) const
{
    const IndexNode &n = m_nodes[id];
    // Guard against a damaged pool: a name outside it reads as empty rather than past the mapping.
    if (n.nameOffset > m_namesSize || n.nameLength > m_namesSize - n.nameOffset)
        return {};
    return {m_names + n.nameOffset, n.nameLength};
}

std::string ScanIndex::path(NodeId id) const
{
    std::vector<NodeId> chain;
    for (NodeId n = id; n < m_nodeCount; n = parent(n))
        chain.push_back(n);
    if (chain.empty())
        return {};
    std::string out(name(chain.back()));
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += name(*it);
    }
    return out;
}

ScanIndex::Children ScanIndex::children(NodeId id) const
{
    const IndexNode &n = m_nodes[id];
    if (n.kind != EntryKind::Folder || n.childCount == 0 || n.firstChild >= m_nodeCount
        || n.childCount > m_nodeCount - n.firstChild)
        return {};
    return {n.firstChild, n.childCount};
}

NodeId ScanIndex::child(NodeId folder, std::string_view childName) const
{
    for (NodeId c : children(folder)) {
        if (name(c) == childName)
            return c;
    }
    return kNoNode;
}

NodeId ScanIndex::lookup(std::string_view p) const
{
    const std::string_view root = name(kRoot);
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
    s.root = std::string(name(kRoot));
    const auto scope = m_report.find("scope");
    if (scope != m_report.end() && scope->is_object() && scope->value("kind", "") == "path")
        s.kind = ScanScope::Kind::Path;
    return s;
}

} // namespace sorvik::engine
