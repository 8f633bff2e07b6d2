#include "shared/volumes/VolumeCapacity.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sorvik {

std::optional<VolumeCapacity> VolumeCapacity::startupDisk(bool /*includingPurgeable*/,
                                                          const MountedVolumes::System &system)
{
    const auto space = system.space("/");
    if (!space)
        return std::nullopt;

    std::ifstream in(system.procRoot / "self" / "mountinfo", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<std::string> label;
    // The last mount of "/" is the one in effect.
    for (const auto &entry : MountedVolumes::parseMountInfo(text.str())) {
        if (entry.mountPoint == "/")
            label = MountedVolumes::label(entry.source, system.devRoot);
    }

    VolumeCapacity capacity;
    capacity.name = label && !label->empty() ? *label : "Computer";
    capacity.totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space->totalBytes, 0));
    capacity.freeBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space->freeBytes, 0));
    return capacity;
}

} // namespace sorvik
