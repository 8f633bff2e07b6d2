#include "engine/scan/ScanRecheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// Times are compared in the milliseconds the index keeps. Kernels that stamp files from their coarse clock
// (a tick of 1 ms or more) lose nothing by it; where a kernel stamps finer times, a rewrite at the same size
// within the millisecond of the scanned write is not told apart.
bool sameEntry(const ScanIndex &index, NodeId id, const struct stat &st)
{
    const std::int64_t mtimeMs =
        (static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) / 1000000;
    if (index.inode(id) != st.st_ino || index.device(id) != st.st_dev || index.modifiedMs(id) != mtimeMs)
        return false;
    // A folder's own time changes when an entry is added or removed; a file's size is compared as well.
    return S_ISDIR(st.st_mode) || index.logicalBytes(id) == static_cast<std::uint64_t>(st.st_size);
}

// Compares a folder on disk, entry by entry and all the way down, with what the scan saw of it. The
// folder asked for is compared even when another file system starts there: the deletion empties it.
bool folderDiffers(const ScanIndex &index, NodeId folder, int dirFd)
{
    const int listFd = ::dup(dirFd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return true;
    }
    std::uint32_t seen = 0;
    bool differs = false;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        ++seen;
        const NodeId child = index.child(folder, name);
        struct stat st
        {
        };
        if (child == ScanIndex::kNoNode || ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameEntry(index, child, st)) {
            differs = true;
            break;
        }
        if (S_ISDIR(st.st_mode) && !index.isMountPoint(child)) {
            // Another file system starts in this folder: the deletion does not go there.
            const int childFd = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            differs = childFd < 0 || folderDiffers(index, child, childFd);
            if (childFd >= 0)
                ::close(childFd);
            if (differs)
                break;
        }
    }
    ::closedir(dir);
    return differs || seen != index.children(folder).size();
}

bool insideRoot(const std::string &path, const std::string &root)
{
    if (root == "/")
        return true;
    return path == root ||
        (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

} // namespace

bool ScanRecheck::changed(const std::string &path, const struct stat &st) const
{
    if (!m_index)
        return false;
    const NodeId id = m_index->lookup(path);
    if (id == ScanIndex::kNoNode)
        return insideRoot(path, std::string(m_index->name(ScanIndex::kRoot)));
    if (!sameEntry(*m_index, id, st))
        return true;
    if (!S_ISDIR(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool differs = folderDiffers(*m_index, id, fd);
    ::close(fd);
    return differs;
}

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
    return [this, path](const struct stat &st) -> std::optional<CleanupOutcome> {
        if (changed(path, st))
            return CleanupOutcome::skipped("changed_since_scan");
        return std::nullopt;
    };
}

} // namespace sorvik::engine
