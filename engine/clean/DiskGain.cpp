#include "engine/clean/DiskGain.h"

#include "engine/core/ByteText.h"
#include "engine/scan/Btrfs.h"
#include "engine/scan/Volumes.h"
#include "shared/core/SaturatingSum.h"
#include "shared/volumes/DiskShortfall.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// Where a file system is read: the nearest folder above the item that still exists (the item itself
// goes), and what tells the file system apart from others.
struct Place
{
    std::string folder;
    std::string key; // the btrfs UUID, else the device number
    bool btrfs = false;
};

std::optional<Place> placeOf(const std::string &path)
{
    std::filesystem::path p = std::filesystem::path(path).parent_path();
    for (;;) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            Place place { p.string(), {}, false };
            struct stat st
            {
            };
            if (const auto id = Btrfs::fsid(fd)) {
                place.key.assign(id->begin(), id->end());
                place.btrfs = true;
            } else if (::fstat(fd, &st) == 0) {
                place.key = std::to_string(st.st_dev);
            }
            ::close(fd);
            if (place.key.empty())
                return std::nullopt;
            return place;
        }
        if (!p.has_relative_path())
            return std::nullopt;
        p = p.parent_path();
    }
}

// The free space of a file system; of a btrfs once what was deleted is committed, since it counts freed
// space only then.
std::optional<Volumes::Capacity> freeSpace(const std::string &folder, bool btrfs)
{
    if (btrfs) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
    return Volumes::capacity(folder);
}

} // namespace

DiskGain::DiskGain(const std::vector<std::string> &paths)
{
    for (const auto &path : paths) {
        const auto place = placeOf(path);
        if (!place) {
            m_unread = true;
            continue;
        }
        if (std::any_of(m_fileSystems.begin(), m_fileSystems.end(), [&](const auto &f) { return f.key == place->key; }))
            continue;
        const auto capacity = freeSpace(place->folder, place->btrfs);
        if (!capacity) {
            m_unread = true;
            continue;
        }
        m_fileSystems.push_back({ place->key, place->folder, capacity->freeBytes, place->btrfs });
    }
}

std::optional<std::uint64_t> DiskGain::gained() const
{
    if (m_unread || m_fileSystems.empty())
        return std::nullopt;
    std::uint64_t sum = 0;
    for (const auto &f : m_fileSystems) {
        // The folder read before may have gone with another item: its nearest folder left is on the
        // same file system, since no item that starts another mount is deleted.
        std::filesystem::path folder(f.folder);
        std::optional<Volumes::Capacity> now;
        while (!(now = freeSpace(folder.string(), f.btrfs)) && folder.has_relative_path())
            folder = folder.parent_path();
        if (!now)
            return std::nullopt;
        if (now->freeBytes > f.freeBytes)
            sum = saturatingAdd(sum, now->freeBytes - f.freeBytes);
    }
    return sum;
}

std::string DiskGain::shortfallText(std::uint64_t deletedBytes, std::optional<std::uint64_t> gainedBytes)
{
    if (!gainedBytes || !DiskShortfall::applies(deletedBytes, *gainedBytes))
        return {};
    return DiskShortfall::sentence(byteText(deletedBytes), byteText(*gainedBytes));
}

} // namespace sorvik::engine
