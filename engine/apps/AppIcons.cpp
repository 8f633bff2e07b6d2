/*
 * Builds an index from icon name to the menu entries that name it, then uses it to tell which icon
 * files belong to one entry alone. The constructor fills the index from the .desktop files it can
 * read; of() looks there first and gives nothing when a different entry file uses the same name.
 * Otherwise a bare name goes to named(), which searches the icon folders, and an absolute path
 * goes to atPath(), which checks that one file. The index is not refreshed, so a menu entry
 * written after construction is unknown to it.
 */
#include "engine/apps/AppIcons.h"

#include "engine/core/FileUtil.h"

#include <algorithm>

#include <sys/stat.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// Apps install their icons into this theme; the other themes of the folder hold a theme's own artwork.
constexpr const char *kAppTheme = "hicolor";
constexpr const char *kExtensions[] = { ".png", ".svg", ".svgz", ".xpm" };

// lstat does not follow links, so a link to a folder gives false, as does a path that can't be
// read.
bool isRealDirectory(const fs::path &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file or a link the deletion removes as it is, never what it points to.
bool isFileOrLink(const fs::path &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

std::vector<fs::path> realSubfolders(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    // A read error ends the loop quietly, and the folders found so far are still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isRealDirectory(it->path()))
            found.push_back(it->path());
    }
    return found;
}

// The key an entry's Icon value is compared by: the icon's name, also for a path to an icon file.
std::string iconName(const std::string &value)
{
    // Only absolute paths are cut down: "/opt/notes/notes.png" gives "notes", while
    // "org.example.Notes" stays whole. Taking the stem of a bare name would lose its last part and
    // leave "org.example".
    if (value.empty() || value.front() != '/')
        return value;
    return fs::path(value).stem().string();
}

bool isPlainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

AppIcons::AppIcons(std::vector<Folder> iconFolders, const std::vector<fs::path> &applicationFolders)
    : m_folders(std::move(iconFolders))
{
    for (const auto &folder : applicationFolders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".desktop")
                continue;
            const auto text = readWholeFile(it->path());
            if (!text)
                continue;
            const std::string icon = DesktopEntry::parseAnyType(*text, it->path(), {}).value("Icon");
            if (!icon.empty())
                m_namedBy[iconName(icon)].insert(it->path());
        }
    }
}

bool AppIcons::namedByAnother(const std::string &name, const fs::path &entryFile) const
{
    const auto it = m_namedBy.find(name);
    if (it == m_namedBy.end())
        return false;
    // Paths are compared as spelled, so the entry's file must be built from the same folder paths
    // the constructor got, or the entry would count as another one.
    return std::any_of(it->second.begin(), it->second.end(), [&](const fs::path &other) { return other != entryFile; });
}

std::vector<AppIcons::Icon> AppIcons::of(const DesktopEntry &entry) const
{
    const std::string value = entry.value("Icon");
    const std::string name = iconName(value);
    // An empty Icon value stops here too, which is what makes value.front() below valid.
    if (!isPlainName(name) || namedByAnother(name, entry.file))
        return {};
    return value.front() == '/' ? atPath(value) : named(name);
}

std::vector<AppIcons::Icon> AppIcons::named(const std::string &name) const
{
    std::vector<Icon> found;
    auto look = [&](const fs::path &in, const Folder &folder) {
        for (const char *extension : kExtensions) {
            // The extension is appended, not replaced, so "org.example.Notes" becomes
            // "org.example.Notes.png".
            const fs::path file = in / (name + extension);
            if (isFileOrLink(file))
                found.push_back({ file, folder.location, folder.path });
        }
    };
    for (const auto &folder : m_folders) {
        // Only real folders: a link could lead the deletion out of the user's icons.
        if (!isRealDirectory(folder.path))
            continue;
        look(folder.path, folder);
        // hicolor/<size>/<context>/<name>.<extension>
        const fs::path theme = folder.path / kAppTheme;
        if (!isRealDirectory(theme))
            continue;
        for (const auto &size : realSubfolders(theme)) {
            for (const auto &context : realSubfolders(size))
                look(context, folder);
        }
    }
    return found;
}

std::vector<AppIcons::Icon> AppIcons::atPath(const fs::path &path) const
{
    // The checks below count folder levels, so ".." must be folded first: "hicolor/a/../x.png"
    // would otherwise seem to lie two folders below the theme.
    const fs::path file = path.lexically_normal();
    const std::string extension = file.extension().string();
    if (std::find(std::begin(kExtensions), std::end(kExtensions), extension) == std::end(kExtensions))
        return {};
    for (const auto &folder : m_folders) {
        const fs::path parent = file.parent_path();
        const fs::path theme = folder.path / kAppTheme;
        const bool inFolder = parent == folder.path;
        // For "hicolor/48x48/apps/notes.png" the parent is "apps", and two steps up from it is the
        // theme. Each of these folders must be a real one, as in named().
        const bool inTheme = parent.parent_path().parent_path() == theme && isRealDirectory(theme) &&
            isRealDirectory(parent.parent_path());
        if ((inFolder || inTheme) && isRealDirectory(folder.path) && isRealDirectory(parent) && isFileOrLink(file))
            return { { file, folder.location, folder.path } };
    }
    return {};
}

} // namespace sorvik::engine
