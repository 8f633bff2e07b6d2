/*
 * Answers the sampler interface by handing each question to the reader that knows the answer; the
 * only state kept is the home path and the process counters, which live as long as the sampler.
 */
#include "Disk_Sorvik_Monitor/SystemSampler.h"

#include "system/BootTime.h"
#include "system/DiskCounters.h"

#include <cstdlib>

namespace sorvik {

SystemSampler::SystemSampler(std::optional<std::filesystem::path> home)
    : m_home(std::move(home))
{ }

std::optional<std::filesystem::path> SystemSampler::currentHome()
{
    const char *home = std::getenv("HOME");
    // A relative HOME would resolve against the working directory, so it counts as no home at all.
    if (!home || home[0] != '/')
        return std::nullopt;
    std::error_code error;
    // The folder need not exist: weakly_canonical resolves the part that does, and with an error
    // argument it reports a file system failure there instead of throwing.
    auto resolved = std::filesystem::weakly_canonical(home, error);
    if (error)
        return std::nullopt;
    return resolved;
}

std::optional<VolumeCapacity> SystemSampler::startupDisk()
{
    return VolumeCapacity::startupDisk(false);
}

std::optional<VolumeCapacity> SystemSampler::homeVolume()
{
    if (!m_home)
        return std::nullopt;
    return VolumeCapacity::homeVolume(*m_home);
}

std::optional<CounterSample> SystemSampler::diskCounters(SystemTime at)
{
    return DiskCounters::read(at);
}

std::optional<std::uint64_t> SystemSampler::allDisksActivity()
{
    return DiskCounters::allSectors();
}

std::optional<SystemTime> SystemSampler::bootTime()
{
    return BootTime::read();
}

std::vector<ProcessSample> SystemSampler::processes()
{
    return m_processes.sample();
}

} // namespace sorvik
