/*
 * Reads what is inside a Trash folder: the entry names under files/, the disk space each takes and
 * the deletion date from the matching file in info/. list() and bytes() walk the same names and
 * measure them the same way, so their totals agree. An unreadable folder counts as empty, and an
 * unreadable date leaves the item without one.
 */
#include "engine/clean/TrashItems.h"

#include "engine/scan/DiskUsage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// DeletionDate=YYYY-MM-DDThh:mm:ss in local time, as the freedesktop Trash format writes it.
std::optional<std::int64_t> deletionDate(const std::string &infoPath)
{
    std::ifstream in(infoPath);
    std::string line;
    while (std::getline(in, line)) {
        // The first DeletionDate line decides; if it is malformed, later ones are not tried.
        if (line.rfind("DeletionDate=", 0) != 0)
            continue;
        std::tm tm {};
        int n = 0;
        // 13 is the length of "DeletionDate=". %n is not counted in the result of sscanf, so 6
        // means that all date and time fields were read.
        if (std::sscanf(line.c_str() + 13, "%d-%d-%dT%d:%d:%d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec, &n) < 6)
            return std::nullopt;
        // tm counts years from 1900 and months from 0: 2024-03-05 becomes 124, 2 and 5. The -1
        // lets mktime work out whether daylight saving time applied.
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1))
            return std::nullopt;
        return static_cast<std::int64_t>(t) * 1000;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> TrashItems::entryNames(const std::string &dirPath)
{
    std::vector<std::string> names;
    const int fd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    // After fdopendir succeeds the stream owns the descriptor and closedir closes it. Only a
    // failed fdopendir leaves it to be closed here.
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(dir);
    // readdir promises no order; sorting keeps the listing and the deletion order stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<TrashItem> TrashItems::list(const TrashFolder &trash)
{
    std::vector<TrashItem> items;
    DiskUsage usage; // one measurer per Trash: hard links inside it count once
    for (const auto &name : entryNames(trash.path + "/files")) {
        TrashItem item;
        item.name = name;
        item.path = trash.path + "/files/" + name;
        const Usage u = usage.measure(item.path);
        // The link test comes first, so a link is "other" whatever else the measurement says.
        item.kind = u.isSymlink ? "other" : u.isDirectory ? "folder" : "file";
        item.allocatedBytes = u.allocatedBytes;
        item.trashedUnixMs = deletionDate(trash.path + "/info/" + name + ".trashinfo");
        items.push_back(std::move(item));
    }
    return items;
}

std::uint64_t TrashItems::bytes(const std::vector<TrashFolder> &trashes)
{
    // What list() counts, without reading each item's deletion date.
    std::uint64_t total = 0;
    for (const auto &trash : trashes) {
        // A new measurer for each Trash, as in list(): one shared by all would count a file linked
        // into two of them only once.
        DiskUsage usage;
        for (const auto &name : entryNames(trash.path + "/files"))
            total += usage.measure(trash.path + "/files/" + name).allocatedBytes;
    }
    return total;
}

} // namespace sorvik::engine
