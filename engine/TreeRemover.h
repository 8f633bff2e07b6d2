#pragma once
// Removes what is inside a folder without following symbolic links or leaving its file system:
// every level is opened relative to its parent with O_NOFOLLOW, so a link swapped in midway is
// removed as a link, never followed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace sorvik::engine {

struct RemovalTally
{
    std::uint64_t bytes = 0;  // allocated bytes of what was removed
    std::uint64_t failed = 0; // entries that could not be removed
    int firstErrno = 0;
};

// Allocated bytes below path (not following links, staying on its device).
std::uint64_t treeAllocatedBytes(const std::filesystem::path &path);

// Empties the folder at path (the folder itself stays).
RemovalTally emptyFolder(const std::filesystem::path &path);

// Removes the file, link or folder at path (an absolute path). Every folder on the way is opened with
// O_NOFOLLOW, so a link anywhere in the path stops the removal instead of redirecting it.
RemovalTally removePath(const std::filesystem::path &path);

} // namespace sorvik::engine
