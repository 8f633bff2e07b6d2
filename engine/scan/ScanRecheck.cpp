#include "engine/scan/ScanRecheck.h"

#include "engine/core/FileTimes.h"

#include <string_view>

namespace sorvik::engine {

namespace {

// Times are compared in the milliseconds the index keeps. Kernels that stamp files from their coarse clock
// (a tick of 1 ms or more) lose nothing by it; where a kernel stamps finer times, a rewrite at the same size
// within the millisecond of the scanned write is not told apart.
bool sameEntry(const ScanIndex &index, NodeId id, const struct stat &st)
{
    const std::int64_t mtimeMs = unixMillis(st.st_mtim);
    if (index.inode(id) != st.st_ino || index.device(id) != st.st_dev || index.modifiedMs(id) != mtimeMs)
        return false;
    // A folder's own time changes when an entry is added or removed; a file's size is compared as well.
    return S_ISDIR(st.st_mode) || index.logicalBytes(id) == static_cast<std::uint64_t>(st.st_size);
}

// The entry itself, without what a folder holds: a folder's own time changes with every entry added or
// removed, so its entries are compared one by one instead.
bool sameItem(const ScanIndex &index, NodeId id, const struct stat &st)
{
    if (!S_ISDIR(st.st_mode))
        return sameEntry(index, id, st);
    return index.kind(id) == EntryKind::Folder && index.inode(id) == st.st_ino && index.device(id) == st.st_dev;
}

bool insideRoot(const std::string &path, const std::string &root)
{
    if (root == "/")
        return true;
    return path == root ||
        (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

} // namespace

std::optional<CleanupOutcome> ScanRecheck::unscanned(const std::string &path) const
{
    const auto refused = CleanupOutcome::refused("path_not_scanned");
    if (!m_index)
        return refused;
    const std::string root(m_index->name(ScanIndex::kRoot));
    if (!insideRoot(path, root))
        return refused;
    // The deepest part of the path the scan saw: a name missing below a folder it read whole appeared
    // afterwards (the re-check then calls it changed); below anything else the scan never looked.
    NodeId at = ScanIndex::kRoot;
    std::string_view rest = std::string_view(path).substr(root == "/" ? 1 : root.size());
    while (!rest.empty()) {
        if (rest.front() == '/')
            rest.remove_prefix(1);
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (part.empty())
            continue;
        const NodeId next = m_index->child(at, part);
        if (next == ScanIndex::kNoNode) {
            const bool readWhole = m_index->kind(at) == EntryKind::Folder && m_index->state(at) == EntryState::Read;
            return readWhole ? std::nullopt : std::optional<CleanupOutcome>(refused);
        }
        at = next;
    }
    return std::nullopt;
}

SafeDeleter::Check ScanRecheck::checkFor(const std::string &path) const
{
    if (!m_index)
        return {};
    const NodeId id = m_index->lookup(path);
    // Outside the scanned folder the scan has nothing to compare with.
    if (id == ScanIndex::kNoNode && !insideRoot(path, std::string(m_index->name(ScanIndex::kRoot))))
        return {};
    SafeDeleter::Check check;
    check.root = id;
    check.item = [this, id](const struct stat &st) -> std::optional<CleanupOutcome> {
        // A folder the scan did not read whole (another mount, unreadable) holds nothing it could check.
        const bool same = id != ScanIndex::kNoNode && sameItem(*m_index, id, st) &&
            (!S_ISDIR(st.st_mode) || m_index->state(id) == EntryState::Read);
        if (!same)
            return CleanupOutcome::skipped("changed_since_scan");
        return std::nullopt;
    };
    check.entry = [this](std::uint64_t folder, std::string_view name, const struct stat &st, std::uint64_t &token) {
        using Known = SafeDeleter::Known;
        const NodeId child =
            folder == ScanIndex::kNoNode ? ScanIndex::kNoNode : m_index->child(static_cast<NodeId>(folder), name);
        token = child;
        if (child == ScanIndex::kNoNode)
            return Known::unknown;
        return sameItem(*m_index, child, st) ? Known::same : Known::changed;
    };
    return check;
}

} // namespace sorvik::engine
