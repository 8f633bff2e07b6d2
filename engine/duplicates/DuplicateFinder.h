#pragma once
// Finds files with identical content among the files of a saved scan: files of equal size, then equal
// XXH3 of their first and last 4 KiB, then equal SHA-256 of the whole content. Each inode is read once
// (hard links are one file), empty files are never compared, and reading does not touch access times.

#include "engine/core/CommandContext.h"
#include "engine/scan/ScanIndex.h"

#include <array>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sorvik::engine {

// A copy by its node: its path, size and date are read from the index when it is written, so sets of
// millions of copies stay small.
struct DuplicateMember
{
    NodeId id = 0;
    bool clone = false; // shares its extents with other data (reflink copy)
    bool otherNames = false; // has other hard links
    struct timespec changed = {}; // the inode's change time as its content was read
};

struct DuplicateGroup
{
    std::string sha256;
    std::uint64_t sizeBytes = 0;
    std::uint64_t reclaimableBytes = 0;
    std::vector<DuplicateMember> members;
};

class DuplicateFinder
{
public:
    DuplicateFinder(const CommandContext &ctx, const ScanIndex &index);

    // The sets, largest reclaimable first, each set's copies by path; empty and incomplete when cancelled
    // (check cancelled()).
    std::vector<DuplicateGroup> find(std::uint64_t minSize);
    bool wasCancelled() const { return m_cancelled; }

    // Hashing threads (at least 1).
    void setThreads(unsigned threads) { m_threads = threads ? threads : 1; }

private:
    // A file of a size held by others, then its hash of head and tail.
    struct Sized
    {
        std::uint64_t size = 0;
        std::uint64_t quick = 0;
        NodeId id = 0;
        bool ok = false;
    };
    // A file whose head and tail match another's, then its SHA-256.
    struct Alike
    {
        std::uint64_t size = 0;
        std::array<unsigned char, 32> sha256 {};
        NodeId id = 0;
        bool ok = false;
        struct timespec changed = {};
    };

    std::vector<Sized> sameSizes(std::uint64_t minSize) const;
    void quickHashes(std::vector<Sized> &candidates);
    void fullHashes(std::vector<Alike> &candidates);
    DuplicateGroup group(const Alike *first, const Alike *last) const;
    void report(bool force);

    const CommandContext &m_ctx;
    const ScanIndex &m_index;
    unsigned m_threads = 4;
    bool m_cancelled = false;
    std::uint64_t m_filesDone = 0;
    std::uint64_t m_filesTotal = 0;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_bytesTotal = 0;
    std::uint64_t m_lastReport = 0;
};

} // namespace sorvik::engine
