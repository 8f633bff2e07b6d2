#pragma once
// The user's freedesktop Trash folders: the home Trash ($XDG_DATA_HOME/Trash) and, on every mounted
// file system, <top>/.Trash/<uid> (only when <top>/.Trash is a real sticky folder) and <top>/.Trash-<uid>.

#include "engine/core/CommandContext.h"

#include <string>
#include <vector>

namespace sorvik::engine {

struct TrashFolder
{
    std::string name; // as the user knows the place: "This computer" or the volume's name
    std::string path; // the Trash folder, holding files/ and info/
};

class TrashFolders
{
public:
    // Mount table path: SORVIK_MOUNTINFO when set (tests), else /proc/self/mountinfo.
    static std::vector<TrashFolder> find(const CommandContext &ctx);

    // The mount points listed in a mountinfo file, with their device numbers, pseudo file systems left out.
    struct Mount
    {
        std::string mountPoint;
        unsigned major = 0;
        unsigned minor = 0;
    };
    static std::vector<Mount> readMounts(const std::string &mountinfoPath);

    // A mountinfo field with its octal escapes (\040 for a space) decoded.
    static std::string unescape(std::string_view field);
};

} // namespace sorvik::engine
