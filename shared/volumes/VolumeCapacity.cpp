/*
 * Measures single file systems: the one at "/" and, when it is a different one, the one that holds
 * the home folder. Both paths read the mount table for a label and pass the space through
 * measured(). Nothing is added up across partitions here, unlike StartupDrive::current().
 */
#include "shared/volumes/VolumeCapacity.h"

#include "shared/volumes/StartupDrive.h"

#include <algorithm>

namespace sorvik {
namespace {

bool contains(const std::string &mountPoint, const std::string &path)
{
    if (mountPoint == "/")
        return true;
    return path == mountPoint || (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

// The mount in effect for path: the deepest mount point above it, the last of equal ones.
const MountedVolumes::MountEntry *mountOf(const std::vector<MountedVolumes::MountEntry> &table, const std::string &path)
{
    const MountedVolumes::MountEntry *found = nullptr;
    for (const auto &entry : table) {
        // The >= lets a later mount at the same point replace an earlier one, which it hides.
        if (contains(entry.mountPoint, path) && (!found || entry.mountPoint.size() >= found->mountPoint.size()))
            found = &entry;
    }
    return found;
}

VolumeCapacity measured(std::string name, const VolumeSpace &space)
{
    // importantFreeBytes stays unset, so purgeableBytes() gives none for these results.
    VolumeCapacity capacity;
    capacity.name = std::move(name);
    capacity.totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space.totalBytes, 0));
    capacity.freeBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space.freeBytes, 0));
    return capacity;
}

std::string labelOr(const MountedVolumes::MountEntry *entry, const std::filesystem::path &devRoot, std::string fallback)
{
    const auto label = entry ? MountedVolumes::label(entry->source, devRoot) : std::nullopt;
    return label && !label->empty() ? *label : fallback;
}

} // namespace

std::optional<VolumeCapacity> VolumeCapacity::startupDisk(bool /*includingPurgeable*/,
                                                          const MountedVolumes::System &system)
{
    const auto space = system.space("/");
    if (!space)
        return std::nullopt;
    return measured(StartupDrive::name(StartupDrive::readMounts(system), system.devRoot), *space);
}

std::optional<VolumeCapacity> VolumeCapacity::homeVolume(const std::filesystem::path &home,
                                                         const MountedVolumes::System &system)
{
    std::string path = home.lexically_normal().string();
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    // Mount points carry no trailing slash, so /home/user/ must become /home/user to equal a mount
    // at that very point.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto table = StartupDrive::readMounts(system);
    const auto *root = mountOf(table, "/");
    const auto *holding = mountOf(table, path);
    // With /home on its own partition, /home/user is held by /home and gets measured. If /home has
    // the same device number as "/", it draws on the same space and would be shown twice.
    if (!holding || holding->mountPoint == "/" ||
        (root && root->major == holding->major && root->minor == holding->minor))
        return std::nullopt;
    const auto space = system.space(holding->mountPoint);
    if (!space)
        return std::nullopt;
    return measured(labelOr(holding, system.devRoot, "Home"), *space);
}

} // namespace sorvik
