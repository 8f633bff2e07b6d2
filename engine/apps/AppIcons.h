#pragma once
// The icon files an app installed for this user: those its menu entry names, found in the user's icon
// folders where apps put their own icons (the hicolor theme, or the folder itself). An icon that another
// menu entry also names is never counted as the app's: removing it would take another app's icon away.

#include "engine/apps/DesktopEntry.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sorvik::engine {

class AppIcons
{
public:
    struct Folder
    {
        std::filesystem::path path;
        std::string location; // as the user reads it: "Icons (~/.local/share/icons)"
    };
    struct Icon
    {
        std::filesystem::path path;
        std::string location;
        std::filesystem::path folder; // the icon folder it lies in
    };

    // Reads the icon every entry below the applications folders names (entries of every type count).
    AppIcons(std::vector<Folder> iconFolders, const std::vector<std::filesystem::path> &applicationFolders);

    std::vector<Icon> of(const DesktopEntry &entry) const;

private:
    // Entries that name an icon by this name, or by a path to a file of this name.
    bool namedByAnother(const std::string &name, const std::filesystem::path &entryFile) const;
    std::vector<Icon> named(const std::string &name) const;
    std::vector<Icon> atPath(const std::filesystem::path &path) const;

    std::vector<Folder> m_folders;
    std::map<std::string, std::set<std::filesystem::path>> m_namedBy;
};

} // namespace sorvik::engine
