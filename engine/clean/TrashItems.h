#pragma once
// What a Trash folder holds: the entries of its files/ folder, each with its size on disk and the
// date its info file gives. The listing, the emptying and the checkup all count the Trash this way,
// so it shows one size everywhere.

#include "engine/clean/TrashFolders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

struct TrashItem
{
    std::string name; // under files/
    std::string path;
    std::string kind;
    std::uint64_t allocatedBytes = 0;
    std::optional<std::int64_t> trashedUnixMs;
};

class TrashItems
{
public:
    // The items of one Trash, in name order; hard links inside it count once.
    static std::vector<TrashItem> list(const TrashFolder &trash);
    // The bytes the items of these Trash folders take on disk.
    static std::uint64_t bytes(const std::vector<TrashFolder> &trashes);
    // The names in a folder, sorted, without following a link to it; none when it cannot be read.
    static std::vector<std::string> entryNames(const std::string &dirPath);
};

} // namespace sorvik::engine
