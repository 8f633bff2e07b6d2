#pragma once
// The status of a folder entry, seen from its folder without following a link, with the mount it lies
// on. A folder where another mount starts is told by its mount, not only by its device: a folder of the
// same file system mounted again elsewhere (a bind mount) has the device of its surroundings, and
// walking or emptying it would reach files outside the folder asked for.

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace sorvik::engine {

struct EntryStat
{
    struct stat st = {};
    std::uint64_t mountId = 0; // 0: the kernel did not say
    bool mountRoot = false; // the entry is where a mount starts

    // statx of name in the folder dirFd (AT_FDCWD with a path); false with errno set when it fails.
    static bool at(int dirFd, const char *name, EntryStat &out);
    // Of an open descriptor.
    static bool of(int fd, EntryStat &out);

    // True when this entry, found in a folder on device folderDevice and mount folderMount, is where
    // another mount starts: another device, the root of a mount, or another mount id.
    bool startsMount(dev_t folderDevice, std::uint64_t folderMount) const;
};

} // namespace sorvik::engine
