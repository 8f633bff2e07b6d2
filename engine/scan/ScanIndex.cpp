#include "engine/scan/ScanIndex.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

std::unique_ptr<ScanIndex> ScanIndex::open(const std::filesystem::path &file, std::string *error)
{
    const auto fail = [&](std::string why) -> std::unique_ptr<ScanIndex> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(errno == ENOENT ? "no saved scan" : "cannot open the saved scan: " + std::string(std::strerror(errno)));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < sizeof(Header)) {
        ::close(fd);
        return fail("the saved scan is damaged");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return fail("cannot map the saved scan: " + std::string(std::strerror(errno)));

    std::unique_ptr<ScanIndex> index(new ScanIndex);
    index->m_map = map;
    index->m_size = size;

    Header h;
    std::memcpy(&h, map, sizeof h);
    const std::uint64_t stored = h.headerChecksum;
    h.headerChecksum = 0;
    if (std::memcmp(h.magic, "SRVKIDX", 8) != 0)
        return fail("the saved scan is damaged");
    if (h.version != kVersion || h.headerSize != sizeof(Header))
        return fail("the saved scan has another format version");
    if (XXH3_64bits(&h, sizeof h) != stored || h.totalSize != size)
        return fail("the saved scan is damaged");
    // Sections must lie in order inside the file; the node count must fit the node id space.
    if (h.nodeCount == 0 || h.nodeCount >= kNoNode || h.nodesOffset != sizeof(Header)
        || h.namesOffset != h.nodesOffset + h.nodeCount * sizeof(IndexNode)
        || h.reportOffset != h.namesOffset + h.namesSize || h.totalSize != h.reportOffset + h.reportSize)
        return fail("the saved scan is damaged");

    const char *base = static_cast<const char *>(map);
    index->m_nodes = reinterpret_cast<const IndexNode *>(base + h.nodesOffset);
    index->m_nodeCount = h.nodeCount;
    index->m_names = base + h.namesOffset;
    index->m_namesSize = h.namesSize;
    index->m_report = Json::parse(base + h.reportOffset, base + h.reportOffset + h.reportSize, nullptr, false);
    if (!index->m_report.is_object())
        return fail("the saved scan is damaged");
    const IndexNode &root = index->m_nodes[0];
    if (root.parent != kNoNode || root.kind != EntryKind::Folder)
        return fail("the saved scan is damaged");
    return index;
}

std::unique_ptr<ScanIndex> ScanIndex::openForScope(const std::filesystem::path &dataDir, const ScanScope &scope,
                                                   std::string *error)
{
    auto index = open(scope.indexFile(dataDir), error);
    // A hash collision between two folders would show the wrong folder's scan: check the root.
    if (index && index->name(kRoot) != scope.root) {
        if (error)
            *error = "no saved scan";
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
    // Parents have smaller ids, so a chain longer than the id is a damaged loop.
    for (NodeId n = id; n < m_nodeCount && chain.size() <= id; n = parent(n))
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
