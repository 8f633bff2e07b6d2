/*
 * Holds back a deletion when the file system has moved on since the scan: changed compares a fresh
 * stat with the indexed node, and checkFor wraps that test as a callback that turns a difference
 * into a skip.
 */
#include "engine/ScanRecheck.h"

namespace sorvik::engine {

namespace {

bool insideRoot(const std::string &path, const std::string &root)
{
    if (root == "/")
        return true;
    // The slash test keeps /home/ab from counting as inside /home/a.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0
                            && path[root.size()] == '/');
}

} // namespace

bool ScanRecheck::changed(const std::string &path, const struct stat &st) const
{
    if (!m_index)
        return false;
    const NodeId id = m_index->lookup(path);
    // An unindexed path counts as changed only inside the scanned root.
    if (id == ScanIndex::kNoNode)
        return insideRoot(path, std::string(m_index->name(ScanIndex::kRoot)));
    const IndexNode &node = m_index->node(id);
    const std::int64_t mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (node.inode != st.st_ino || node.device != st.st_dev || node.mtimeNs != mtimeNs)
        return true;
    // A folder's own time changes when an entry is added or removed; a file's size is compared as well.
    return !S_ISDIR(st.st_mode) && node.logicalBytes != static_cast<std::uint64_t>(st.st_size);
}

SafeDeleter::Check ScanRecheck::checkFor(const std::string &path) const
{
    if (!m_index)
        return {};
    // Captures this object's address, so the object must outlive the callback.
    return [this, path](const struct stat &st) -> std::optional<CleanupOutcome> {
        if (changed(path, st))
            return CleanupOutcome::skipped("changed_since_scan");
        return std::nullopt;
    };
}

} // namespace sorvik::engine
