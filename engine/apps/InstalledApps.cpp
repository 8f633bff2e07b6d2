/*
 * Finds apps by their desktop entries, works out what each one left in the home folder, and lists
 * data whose Flatpak or Snap app is gone. discover() decides kind and path but leaves sizes at
 * zero; measure() then fills in the sizes and, through leftoversOf(), the leftovers. list()
 * measures every app, while find() measures just the one it matched. removedAppLeftovers() goes
 * the other way, from data folders to install folders, and does not use discover(). Nothing is
 * cached between calls: each reads the disk again from the roots given at construction.
 */
#include "engine/apps/InstalledApps.h"

#include "engine/apps/DesktopEntry.h"
#include "engine/core/PathText.h"
#include "engine/scan/DiskUsage.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// Compares text only and resolves no links. The character after the prefix must be a slash, so
// "/a/bc" is not under "/a/b", and a folder is not under itself.
bool isUnder(const fs::path &path, const fs::path &folder)
{
    const std::string p = path.lexically_normal().string(), f = folder.lexically_normal().string();
    return !f.empty() && p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
        (f.back() == '/' || p[f.size()] == '/');
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values, and a plain char may be negative for bytes above
    // 127, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An app id as Flatpak and Snap name apps (org.example.Notes, firefox_esr): words of letters, digits,
// '_' and '-' joined by single dots. Anything else (a path, "..", an empty word) names no app, and a
// folder built from it could be any folder at all.
bool isAppId(const std::string &id)
{
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.' || id.find("..") != std::string::npos)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

bool endsWithNoCase(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && lower(text.substr(text.size() - suffix.size())) == lower(suffix);
}

std::uint64_t allocatedBytesOf(const fs::path &path)
{
    return DiskUsage().measure(path.string()).allocatedBytes;
}

std::int64_t modifiedMs(const fs::path &path)
{
    struct stat st
    {
    };
    // Gives the time of the entry itself, not of what a link points to or of files deeper in a
    // folder. Failure gives 0.
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

fs::path findProgram(const std::string &program)
{
    if (program.empty())
        return {};
    // An absolute path is returned unchecked. A bare name is looked up in the fixed folders below,
    // not in PATH, and the first regular file found wins.
    if (program.front() == '/')
        return program;
    for (const char *dir : { "/usr/local/bin", "/usr/bin", "/bin", "/usr/games", "/usr/local/games" }) {
        const fs::path candidate = fs::path(dir) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

// Folders in the data, config and cache homes that belong to the desktop, never to one app.
const std::set<std::string> kSharedFolders = { "applications", "flatpak", "Trash",      "icons",
                                               "fonts",        "mime",    "sorvik",     "recently-used.xbel",
                                               "autostart",    "systemd", "dbus-1",     "fontconfig",
                                               "gtk-3.0",      "gtk-4.0", "thumbnails", "pulse",
                                               "keyrings" };

} // namespace

std::uint64_t InstalledApps::App::leftoverBytes() const
{
    std::uint64_t total = 0;
    // Unsigned addition wraps around, so a sum smaller than what it started from means overflow;
    // the total then stays at the maximum instead of turning small.
    for (const auto &l : leftovers)
        total = total + l.allocatedBytes < total ? UINT64_MAX : total + l.allocatedBytes;
    return total;
}

Json InstalledApps::App::toJson() const
{
    Json j = { { "name", name },
               { "path", PathText::json(path.string()) },
               { "system", system() },
               { "allocated_bytes", allocatedBytes },
               { "leftover_bytes", leftoverBytes() },
               { "leftover_count", leftovers.size() } };
    const std::uint64_t total = allocatedBytes + leftoverBytes();
    j["total_bytes"] = total < allocatedBytes ? UINT64_MAX : total;
    if (bundleId)
        j["bundle_id"] = *bundleId;
    if (version)
        j["version"] = *version;
    return j;
}

Json InstalledApps::leftoverJson(const Leftover &l)
{
    return { { "path", PathText::json(l.path.string()) },
             { "location", l.location },
             { "confidence", l.confidence },
             { "evidence", l.evidence },
             { "allocated_bytes", l.allocatedBytes },
             { "needs_admin", false },
             { "shared", false } };
}

InstalledApps::InstalledApps(Roots roots)
    : m_roots(std::move(roots))
{ }

std::vector<InstalledApps::App> InstalledApps::discover() const
{
    // The user's folder comes first because the first entry of an id wins: a user's own copy of a
    // menu entry replaces the system's.
    std::vector<fs::path> dirs = { m_roots.dataHome };
    dirs.insert(dirs.end(), m_roots.dataDirs.begin(), m_roots.dataDirs.end());
    std::set<std::string> seenIds;
    std::set<std::string> seenPaths;
    std::vector<App> apps;
    for (const auto &dir : dirs) {
        std::error_code ec;
        for (fs::directory_iterator it(dir / "applications", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path file = it->path();
            if (file.extension() != ".desktop")
                continue;
            const std::string id = file.stem().string();
            // The id is claimed before the entry is loaded, so a user's entry with Hidden=true
            // also hides the system entry of the same id.
            if (!seenIds.insert(id).second)
                continue; // an earlier folder's entry of the same id wins
            const auto entry = DesktopEntry::load(file, id);
            if (!entry || entry->flag("Hidden"))
                continue;

            App app;
            app.name = entry->value("Name");
            app.desktopFile = file;
            app.hidden = entry->flag("NoDisplay");
            app.bundleId = id;
            // The value becomes a folder name in app.path, so one that isn't a plain app id is
            // ignored and the entry is judged by the later cases.
            if (const std::string flatpak = entry->value("X-Flatpak"); isAppId(flatpak)) {
                app.bundleId = flatpak;
                // Where the entry lies tells the user's Flatpaks from the system's. For
                // org.example.Notes below the user's flatpak folder, the path becomes
                // flatpak/app/org.example.Notes in the data home.
                const bool user = isUnder(file, m_roots.dataHome / "flatpak");
                app.kind = user ? Kind::UserFlatpak : Kind::SystemFlatpak;
                app.path = (user ? m_roots.dataHome / "flatpak" : m_roots.systemFlatpak) / "app" / flatpak;
            } else if (const std::string snap = entry->value("X-SnapInstanceName");
                       isAppId(snap) || isUnder(file, "/var/lib/snapd")) {
                // Without a usable instance name, the part of the id before the first '_' is
                // taken: "notes_editor" gives "notes". An id with no '_' is taken whole.
                const std::string name = isAppId(snap) ? snap : id.substr(0, id.find('_'));
                app.bundleId = name;
                app.kind = Kind::Snap;
                app.path = m_roots.snapRoot / name;
            } else if (isUnder(file, m_roots.dataHome)) {
                const std::string program = entry->program();
                // An AppImage must be given by absolute path and still exist. Otherwise the app
                // counts as a UserApp, whose path is the menu entry itself.
                const bool appImage =
                    endsWithNoCase(program, ".AppImage") && fs::path(program).is_absolute() && fs::exists(program, ec);
                app.kind = appImage ? Kind::AppImage : Kind::UserApp;
                app.path = appImage ? fs::path(program) : file;
            } else {
                app.kind = Kind::Package;
                app.path = file;
            }
            // Several entries can lead to one path, such as two menu entries of one Flatpak. The
            // first stands for the app, so it is listed and measured once.
            if (seenPaths.insert(app.path.string()).second)
                apps.push_back(std::move(app));
        }
    }
    return apps;
}

AppIcons InstalledApps::icons() const
{
    // These must be the same folders, spelled the same way, as in discover(): AppIcons tells an
    // app's own entry from others by comparing file paths.
    std::vector<fs::path> applications = { m_roots.dataHome / "applications" };
    for (const auto &dir : m_roots.dataDirs)
        applications.push_back(dir / "applications");
    // Only the user's icon folders are searched, though the entries of all the applications
    // folders count as users of an icon.
    return AppIcons({ { m_roots.dataHome / "icons", "Icons (~/.local/share/icons)" },
                      { m_roots.home / ".icons", "Icons (~/.icons)" } },
                    applications);
}

std::vector<InstalledApps::Leftover> InstalledApps::leftoversOf(const App &app, const AppIcons &icons) const
{
    std::vector<Leftover> found;
    std::set<std::string> seen;
    // Every leftover lies inside the folder its location names, whatever the names it was built from.
    auto add = [&](const fs::path &path, std::string location, std::string confidence, std::string evidence,
                   const fs::path &place) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a leftover. The path is marked as seen last, once it has passed the other checks; the
        // first reason given for a path is the one kept.
        if (!isUnder(path, place) || !fs::exists(fs::symlink_status(path, ec)) || !seen.insert(path.string()).second)
            return;
        found.push_back(
            { path, std::move(location), std::move(confidence), std::move(evidence), allocatedBytesOf(path) });
    };

    const std::string id = app.bundleId.value_or("");
    // The id may come from a file name and hold blanks or other characters; the Flatpak and Snap
    // folders are built only from one that passes.
    const bool plainId = isAppId(id);
    if ((app.kind == Kind::UserFlatpak || app.kind == Kind::SystemFlatpak) && plainId)
        add(m_roots.home / ".var/app" / id, "Flatpak data (~/.var/app)", "high",
            "The Flatpak keeps this app's data here.", m_roots.home / ".var/app");
    if (app.kind == Kind::Snap && plainId)
        add(m_roots.home / "snap" / id, "Snap data (~/snap)", "high", "Snap keeps this app's data here.",
            m_roots.home / "snap");
    // A UserApp's path is its menu entry, so the entry is already what uninstalling removes and
    // must not be listed a second time. An AppImage has its entry as a separate file.
    if ((app.kind == Kind::AppImage || app.kind == Kind::UserApp) && app.path != app.desktopFile)
        add(app.desktopFile, "Menu entry (~/.local/share/applications)", "high", "The menu entry that starts the app.",
            m_roots.dataHome / "applications");

    // Folders named after the app: by its id (surest), its program, then its name.
    struct Key
    {
        std::string name;
        std::string confidence;
        std::string evidence;
    };
    // The order matters: add() keeps the first reason for a path, so a folder matching both the id
    // and the display name is reported with the id's confidence.
    std::vector<Key> keys;
    // A dotted id such as "org.example.Notes" is unlikely to match by chance and gives "high"; a
    // single word such as "notes" gives only "medium".
    if (!id.empty())
        keys.push_back(
            { id, id.find('.') != std::string::npos ? "high" : "medium", "Named after the app's id " + id + "." });
    // Takes the last word of a dotted id in lower case: "org.example.Notes" also looks for
    // "notes". The size check skips an id that ends in a dot, which would leave an empty word.
    if (const auto dot = id.rfind('.'); dot != std::string::npos && dot + 1 < id.size())
        keys.push_back({ lower(id.substr(dot + 1)), "medium", "Named like the app's id " + id + "." });
    // Read again because App keeps only a few of the entry's values. If the file is gone or no
    // longer valid, the icon and program steps are skipped and the keys from the id and name
    // remain.
    const auto entry = DesktopEntry::load(app.desktopFile, id);
    // An app the user installed put its icons beside the user's; a packaged app's icons are the system's.
    if (entry && (app.kind == Kind::AppImage || app.kind == Kind::UserApp)) {
        for (const auto &icon : icons.of(*entry))
            add(icon.path, icon.location, "high", "The icon the app's menu entry names.", icon.folder);
    }
    if (entry) {
        std::string program = fs::path(entry->program()).filename().string();
        if (endsWithNoCase(program, ".AppImage"))
            program = program.substr(0, program.size() - 9);
        if (!program.empty())
            keys.push_back({ program, "medium", "Named after the app's program " + program + "." });
    }
    keys.push_back({ app.name, "low", "Named like the app, " + app.name + "." });
    // Case matters in these lookups, so both spellings are tried. When the name is already in
    // lower case the second try finds the same paths, and add() drops them.
    keys.push_back({ lower(app.name), "low", "Named like the app, " + app.name + "." });

    const std::pair<fs::path, const char *> places[] = { { m_roots.configHome, "Settings (~/.config)" },
                                                         { m_roots.dataHome, "App data (~/.local/share)" },
                                                         { m_roots.cacheHome, "Cache (~/.cache)" },
                                                         { m_roots.stateHome, "State (~/.local/state)" } };
    for (const auto &key : keys) {
        // A display name is free text: "." or ".." would name the home folders or their parents,
        // and a slash would reach into another folder. An app called "systemd" or "icons" must not
        // claim the desktop's shared folder of that name.
        if (key.name.empty() || key.name.find('/') != std::string::npos || key.name == "." || key.name == ".." ||
            kSharedFolders.count(key.name))
            continue;
        // Each key is tried in all four places, and the folder is passed again as the place so
        // that add() can check the result lies inside it.
        for (const auto &[folder, location] : places)
            add(folder / key.name, location, key.confidence, key.evidence, folder);
    }
    return found;
}

void InstalledApps::measure(App &app, const AppIcons &icons) const
{
    // For a UserApp or a Package this is just the size of the menu entry file, as that is its
    // path.
    app.allocatedBytes = allocatedBytesOf(app.path);
    // A package's path is only its menu entry, so the program file is added to give a more useful
    // size. The package's other files are not counted.
    if (app.kind == Kind::Package) {
        if (const auto entry = DesktopEntry::load(app.desktopFile, app.bundleId.value_or("")))
            if (const fs::path program = findProgram(entry->program()); !program.empty())
                app.allocatedBytes += allocatedBytesOf(program);
    }
    app.leftovers = leftoversOf(app, icons);
}

std::vector<InstalledApps::App> InstalledApps::list() const
{
    std::vector<App> apps = discover();
    // Building the icon index reads the menu entries of all the applications folders, so one index
    // is made here and shared by all apps.
    const AppIcons appIcons = icons();
    for (auto &app : apps)
        measure(app, appIcons);
    // Upper and lower case sort together. Apps whose names differ only in case may come in either
    // order.
    std::sort(apps.begin(), apps.end(), [](const App &a, const App &b) { return lower(a.name) < lower(b.name); });
    return apps;
}

std::optional<InstalledApps::App> InstalledApps::find(const std::string &target) const
{
    // Entries with NoDisplay are in this list too, so a hidden app can be found by its path, id or
    // name.
    const std::vector<App> apps = discover();
    // The surest names first: a path, then an id, then a display name.
    for (const auto &matches : { std::function<bool(const App &)>([&](const App &a) { return a.path == target; }),
                                 std::function<bool(const App &)>([&](const App &a) { return a.bundleId == target; }),
                                 std::function<bool(const App &)>([&](const App &a) { return a.name == target; }) }) {
        // The whole list is tried with one kind of name before the next, so an app whose id is
        // "notes" wins over an earlier one merely called "notes".
        const auto it = std::find_if(apps.begin(), apps.end(), matches);
        if (it != apps.end()) {
            App app = *it;
            // Only the match is measured, and on a copy, which spares walking the folders of every
            // other app.
            measure(app, icons());
            return app;
        }
    }
    return std::nullopt;
}

Json InstalledApps::removedAppLeftovers() const
{
    Json groups = Json::array();
    Json notInspected = Json::array();
    auto installed = [](const std::vector<fs::path> &roots, const std::string &name) {
        std::error_code ec;
        // Being present in one of the install folders is enough for the app to count as installed.
        return std::any_of(roots.begin(), roots.end(), [&](const fs::path &r) { return fs::exists(r / name, ec); });
    };
    auto scan = [&](const fs::path &folder, const std::vector<fs::path> &installRoots, const char *location) {
        std::error_code ec;
        // A folder that doesn't exist simply means there is no such data. One that exists but
        // can't be opened is reported as not inspected, so the caller can tell the two apart.
        if (!fs::exists(folder, ec))
            return;
        fs::directory_iterator it(folder, ec);
        if (ec) {
            notInspected.push_back(PathText::json(folder.string()));
            return;
        }
        std::vector<fs::path> entries;
        // If reading fails partway, the entries gathered so far are still used.
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        // Folders are read in no fixed order; sorting keeps the answer the same from run to run.
        std::sort(entries.begin(), entries.end());
        for (const auto &entry : entries) {
            const std::string name = entry.filename().string();
            // The link itself is examined, so a link to a folder is skipped, as are plain files
            // and names that begin with a dot.
            if (name.empty() || name[0] == '.' || !fs::is_directory(fs::symlink_status(entry, ec)) ||
                installed(installRoots, name))
                continue;
            // Measured once and used for both the item and its group, since each group holds
            // exactly one item.
            const std::uint64_t bytes = allocatedBytesOf(entry);
            const Json item = { { "path", PathText::json(entry.string()) },
                                { "location", location },
                                { "allocated_bytes", bytes },
                                { "offered", true } };
            // A time before 1970 is negative and is reported as 0, the same value modifiedMs()
            // gives when the time can't be read.
            groups.push_back({ { "bundle_id", PathText::display(name) },
                               { "allocated_bytes", bytes },
                               { "offered", true },
                               { "last_changed_unix_ms", std::max<std::int64_t>(0, modifiedMs(entry)) },
                               { "items", Json::array({ item }) } });
        }
    };
    // Both Flatpak install folders are checked: ~/.var/app/org.example.Notes is listed only if
    // org.example.Notes is found in neither the user's nor the system's.
    scan(m_roots.home / ".var/app", { m_roots.dataHome / "flatpak/app", m_roots.systemFlatpak / "app" },
         "Flatpak data (~/.var/app)");
    scan(m_roots.home / "snap", { m_roots.snapRoot }, "Snap data (~/snap)");
    return { { "groups", groups }, { "not_inspected", notInspected } };
}

} // namespace sorvik::engine
