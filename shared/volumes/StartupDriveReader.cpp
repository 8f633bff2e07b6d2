/*
 * Keeps the mount points and name between reads and holds the mount table open for its whole life,
 * to learn of changes. Each read() polls that descriptor, rebuilds the layout if needed, then
 * measures the space, all under one mutex.
 */
#include "shared/volumes/StartupDriveReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sorvik {

StartupDriveReader::StartupDriveReader(VolumeSystem system, StartupDrive::DiskOf diskOf)
    : m_system(std::move(system))
    , m_diskOf(std::move(diskOf))
    , m_mountInfo(::open((m_system.procRoot / "self" / "mountinfo").c_str(), O_RDONLY | O_CLOEXEC))
{ }

StartupDriveReader::~StartupDriveReader()
{
    if (m_mountInfo >= 0)
        ::close(m_mountInfo);
}

// The kernel flags a mount table opened before a change once, at the next poll.
bool StartupDriveReader::mountsChanged()
{
    if (m_mountInfo < 0)
        return true; // nothing to watch: read the table every time
    // The zero timeout makes this a check that does not wait.
    pollfd watch { m_mountInfo, POLLPRI, 0 };
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0;
}

std::optional<VolumeCapacity> StartupDriveReader::read()
{
    const std::lock_guard lock(m_mutex);
    // The poll comes before the table is read, so a change made during the reading is reported at
    // the next call.
    if (mountsChanged() || !m_mountPoints) {
        const auto mounts = StartupDrive::readMounts(m_system);
        m_mountPoints = StartupDrive::mountPoints(mounts, m_diskOf);
        m_name = StartupDrive::name(mounts, m_system.devRoot);
        ++m_layoutReads;
    }
    return StartupDrive::capacity(*m_mountPoints, m_system.space, m_name);
}

int StartupDriveReader::layoutReads() const
{
    const std::lock_guard lock(m_mutex);
    return m_layoutReads;
}

} // namespace sorvik
