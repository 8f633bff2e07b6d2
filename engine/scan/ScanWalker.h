#pragma once
// The parallel folder walker behind `scan`. Workers (one per core) read folders through directory
// descriptors (getdents64 + statx relative to the folder), record every entry in a ScanTable (a folder's
// children in name order, their names coded as the index keeps them) and hand sub-folders to each other
// through a shared stack. Each inode is counted once; symlinks are
// never followed; a folder where another mount starts (another file system, or a folder mounted again
// by a bind mount) is recorded as excluded unless its mount is in the allowed set. On btrfs, the
// subvolumes of the folder's own file system are walked as part of it (nested ones, and those mounted
// beneath it), each once; read-only subvolumes (snapshots) are recorded as excluded.

#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sorvik::engine {

class ScanWalker
{
public:
    struct Options
    {
        std::string root; // absolute path bytes of the folder to walk
        // Mounts to descend into besides the root's own, by mount id; devices stands in where the
        // kernel gives no mount ids.
        std::set<std::uint64_t> mounts;
        std::set<dev_t> devices;
        unsigned threads = 0; // 0: one per core
        const std::atomic<bool> *stop = nullptr;
        // Folders where the children's names may wait in an unlinked file until the index is written,
        // tried in order; in memory when none takes one.
        std::vector<std::string> nameDirs;
#ifdef SORVIK_TEST_HOOKS
        // Bytes each worker gathers before writing names to that file (0: the usual).
        std::size_t nameBuffer = 0;
        // Folders with this name are treated as unreadable (tests run as root, where modes do not stop reads).
        std::string unreadableName;
        // Each folder takes at least this long to read, so tests can stop a walk half-way.
        unsigned folderDelayMs = 0;
#endif
    };

    struct Totals
    {
        std::uint64_t directoriesRead = 0;
        std::uint64_t filesSeen = 0;
        std::uint64_t allocatedBytes = 0;
    };

    explicit ScanWalker(Options options);
    ~ScanWalker();
    ScanWalker(const ScanWalker &) = delete;
    ScanWalker &operator=(const ScanWalker &) = delete;

    // Walks the tree; returns false when the root cannot be opened (see error()) or the walk was stopped.
    // onTick is called from the calling thread about every tickMs while workers run.
    bool walk(const std::function<void()> &onTick = {}, unsigned tickMs = 100);
    // Live counters while walking.
    Totals totals() const;
    bool stopped() const;
    // After walk(): the mounts the walk went through (by mount id), and whether it left a snapshot out.
    std::set<std::uint64_t> mountsWalked() const;
    bool snapshotsSeen() const;
    const std::string &error() const
    {
        return m_error;
    }

    // After walk(): sums sizes and file counts up the tree and marks folders with unreadable parts.
    void summarize();
    // Folders that could not be read (after walk()).
    std::uint64_t readErrors() const;
    // The root's totals (after summarize()).
    const ScanTable::Folder &root() const;

    // Writes the index (after summarize()).
    bool save(const std::filesystem::path &file, const Json &report, std::string *error);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
    std::string m_error;
};

} // namespace sorvik::engine
