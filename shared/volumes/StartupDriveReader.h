#pragma once
// The startup drive's live capacity, read often: the drive's mount points and name are worked out
// from the mount table once and again only after the kernel reports a change of it (poll on
// /proc/self/mountinfo gives POLLPRI|POLLERR), so a steady read asks only each file system for its
// space. Safe to call from any thread, one read at a time.

#include "shared/volumes/StartupDrive.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class StartupDriveReader
{
public:
    explicit StartupDriveReader(VolumeSystem system = VolumeSystem(),
                                StartupDrive::DiskOf diskOf = StartupDrive::sysfsDisk);
    ~StartupDriveReader();
    StartupDriveReader(const StartupDriveReader &) = delete;
    StartupDriveReader &operator=(const StartupDriveReader &) = delete;

    std::optional<VolumeCapacity> read();
    // How many times the mount table was read: once, then once per change of it.
    int layoutReads() const;

private:
    bool mountsChanged();

    VolumeSystem m_system;
    StartupDrive::DiskOf m_diskOf;
    mutable std::mutex m_mutex;
    int m_mountInfo = -1;
    std::optional<std::vector<std::string>> m_mountPoints; // none until the table was read
    std::string m_name;
    int m_layoutReads = 0;
};

} // namespace sorvik
