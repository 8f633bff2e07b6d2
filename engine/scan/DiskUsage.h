#pragma once
// Measures what a file or folder takes on disk by walking it without following links: allocated
// bytes (st_blocks * 512), each inode once, staying on the item's own mount (a folder where another
// mount starts, a bind mount included, is not entered).

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

namespace sorvik::engine {

struct Usage
{
    bool exists = false;
    bool isDirectory = false;
    bool isSymlink = false;
    std::uint64_t allocatedBytes = 0;
    std::uint64_t files = 0;
    std::uint64_t directories = 0;
    std::int64_t modifiedUnixMs = 0; // of the item itself
};

class DiskUsage
{
public:
    // Called after each folder is read; return false to stop early (the usage so far is returned).
    std::function<bool(const DiskUsage &)> onFolder;

    Usage measure(const std::string &path);
    std::uint64_t foldersRead() const { return m_foldersRead; }
    std::uint64_t filesSeen() const { return m_filesSeen; }
    std::uint64_t bytesSeen() const { return m_bytesSeen; }

private:
    bool walk(int dirFd, dev_t device, std::uint64_t mount, Usage &usage);
    void count(std::uint64_t device, std::uint64_t inode, std::uint64_t links, std::uint64_t bytes, Usage &usage);

    // Inodes with several names already counted, so hard links are counted once per measurer.
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_linked;
    std::uint64_t m_foldersRead = 0;
    std::uint64_t m_filesSeen = 0;
    std::uint64_t m_bytesSeen = 0;
    bool m_stopped = false;
};

} // namespace sorvik::engine
