/*
 * Sorts a snapshot of processes into groups by putting an ordered list of questions to each one,
 * where the first answer wins. The entry point indexes the samples by pid, and a Grouper then
 * follows parent links through that index while it decides one process at a time. The helpers turn
 * cgroup, executable and script paths into app identities, unit names or tool names, and share
 * nothing but constant tables. The index points into the caller's samples, so these must stay in
 * place until the grouping returns.
 */
#include "shared/activity/ProcessGroups.h"

#include "shared/process/EngineLocation.h"
#include "shared/text/HexEscapes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace sorvik {
namespace {

using Index = std::unordered_map<std::int32_t, const ProcessSample *>;

// Bounds each climb through parent pids, so a cycle in the sampled links ends the walk instead of
// looping for ever.
constexpr int kMaxWalk = 64;

struct ServiceRow
{
    const char *id;
    const char *name;
};

// Built on the first call and shared afterwards. Keys are bare executable names compared with
// case, and several may carry the same row: tracker-miner-fs-3 and baloo_file both give
// service:file-index.
const std::unordered_map<std::string, ServiceRow> &serviceTable()
{
    static const auto table = [] {
        std::unordered_map<std::string, ServiceRow> map;
        const ServiceRow fileIndex { "service:file-index", "File index" };
        const ServiceRow update { "service:software-update", "Software Update" };
        for (const char *n : { "tracker-miner-fs-3", "tracker-extract-3", "localsearch-3", "localsearch-extractor-3",
                               "baloo_file", "baloo_file_extractor" })
            map.emplace(n, fileIndex);
        for (const char *n : { "packagekitd", "gnome-software", "unattended-upgrade", "fwupd" })
            map.emplace(n, update);
        return map;
    }();
    return table;
}

constexpr std::array<std::string_view, 5> kSystemPrefixes = { "/usr/libexec/", "/usr/lib/systemd/", "/usr/sbin/",
                                                              "/lib/systemd/", "/sbin/" };
// Folder names that say nothing about the tool inside them. Entries must be lower case, because
// inLower lowers only the text it looks up.
constexpr std::array<std::string_view, 6> kInnerFolders = {
    "versions", "bin", "libexec", "current", "contents", "macos"
};
constexpr std::array<std::string_view, 8> kScriptExtensions = { "js", "mjs", "cjs", "ts", "mts", "py", "rb", "jar" };
constexpr std::array<std::string_view, 4> kEntryNames = { "index", "main", "cli", "__main__" };
constexpr std::array<std::string_view, 6> kBuildFolders = { "dist", "build", "lib", "src", "bin", "out" };

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes above 0x7f are where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

template<std::size_t N> bool inLower(const std::array<std::string_view, N> &list, std::string_view text)
{
    const std::string l = lower(text);
    return std::find(list.begin(), list.end(), l) != list.end();
}

// Path components as text: "/a/b/" has the last component "b".
std::string_view trimSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string lastComponent(std::string_view path)
{
    path = trimSlashes(path);
    if (path == "/")
        return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "/a/b" gives "/a", "/a" gives "/" and a bare name gives "". The root is its own parent, so a
// loop that climbs with this must stop there itself.
std::string removingLastComponent(std::string_view path)
{
    path = trimSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Keeps empty parts and returns at least one part even for empty text, so back() on the result is
// valid: "/a/b" gives "", "a" and "b". The parts are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        parts.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// app[-<launcher>]-<id>[-<random>].scope, app[-<launcher>]-<id>[@<random>].service, app-<id>.slice
std::optional<std::string> appIdOfUnit(std::string_view unit)
{
    if (!unit.starts_with("app-"))
        return std::nullopt;
    std::string_view base = unit.substr(4);
    if (endsWith(base, ".scope")) {
        // A scope's last dash part is its random suffix: app-gnome-org.gnome.Terminal-1234.scope
        // is cut to gnome-org.gnome.Terminal here, and the split below drops the launcher.
        base.remove_suffix(6);
        if (const auto dash = base.rfind('-'); dash != std::string_view::npos)
            base = base.substr(0, dash);
    } else if (endsWith(base, ".service")) {
        base.remove_suffix(8);
        if (const auto at = base.find('@'); at != std::string_view::npos)
            base = base.substr(0, at);
    } else if (endsWith(base, ".slice")) {
        base.remove_suffix(6);
    } else {
        return std::nullopt;
    }
    const auto parts = split(base, '-');
    // Unescaping has to follow the split: a dash inside an id is escaped in systemd unit names,
    // and decoding it earlier would cut the id apart.
    std::string id = unescapeHexBytes(parts.back());
    // D-Bus activated apps: "dbus-:1.6-org.gnome.Nautilus".
    if (id.starts_with("dbus-:")) {
        // The search starts after the six characters of "dbus-:", so the dash it finds ends the
        // bus name. Without one the id becomes empty and the unit is refused below.
        const auto dash = id.find('-', 6);
        id = dash == std::string::npos ? std::string() : id.substr(dash + 1);
    }
    if (id.empty())
        return std::nullopt;
    return id;
}

std::optional<ProcessGroups::AppIdentity> snapOfUnit(std::string_view unit)
{
    if (!unit.starts_with("snap."))
        return std::nullopt;
    // The second dot part is the snap's name, so snap.firefox.firefox-1234.scope gives
    // snap.firefox and all apps of one snap share an identity.
    const auto parts = split(unit, '.');
    if (parts.size() < 3 || parts[1].empty())
        return std::nullopt;
    return ProcessGroups::AppIdentity { "snap." + std::string(parts[1]), true };
}

std::string displayName(const ProcessGroups::AppIdentity &app)
{
    if (app.isSnap)
        return app.key.substr(5);
    const auto dot = app.key.rfind('.');
    return dot == std::string::npos || dot + 1 == app.key.size() ? app.key : app.key.substr(dot + 1);
}

ProcessGroup appGroup(const ProcessGroups::AppIdentity &app, const ProcessGroups::AppNames &names)
{
    // The lookup may be an empty std::function, as it is by default, and calling that would throw.
    // No answer and an empty answer both fall back to displayName.
    std::optional<std::string> name = names ? names(app.key) : std::nullopt;
    ProcessGroup g;
    g.id = "app:" + app.key;
    g.name = name && !name->empty() ? *name : displayName(app);
    g.kind = ProcessGroup::Kind::app;
    if (!app.isSnap)
        g.bundlePath = app.key + ".desktop";
    return g;
}

// Our programs, and the engine when one of them runs it, are Disk Sorvik wherever the session
// placed them (an autostart scope, a terminal the app was started from).
constexpr std::string_view kOurAppKey = "com.qetra.DiskSorvik";
constexpr std::string_view kOurAppName = "Disk Sorvik";
constexpr std::array<std::string_view, 3> kOurPrograms = { "disk-sorvik", "disk-sorvik-monitor",
                                                           "disk-sorvik-widgets" };

// The path is preferred because Linux cuts the short name to 15 characters, so a longer name such
// as tracker-extract-3 can be matched only through the path.
std::string executableName(const ProcessSample &s)
{
    return s.path.empty() ? s.name : lastComponent(s.path);
}

bool isOurProgram(const ProcessSample &s)
{
    const std::string name = executableName(s);
    return std::find(kOurPrograms.begin(), kOurPrograms.end(), name) != kOurPrograms.end();
}

ProcessGroup ourApp(const ProcessGroups::AppNames &names)
{
    ProcessGroup g = appGroup({ std::string(kOurAppKey), false }, names);
    // Without a name from the lookup the key yields "DiskSorvik", and only that form is replaced
    // by the spaced name.
    if (g.name == displayName({ std::string(kOurAppKey), false }))
        g.name = kOurAppName;
    return g;
}

// Keeps nothing between calls, but holds references to the index and the name lookup, so both must
// outlive it.
class Grouper
{
public:
    Grouper(const Index &index, const ProcessGroups::AppNames &names)
        : m_index(index)
        , m_names(names)
    { }

    // The order of the tests decides the result. For rg typed into bash in a terminal, rg shares
    // its parent's cgroup identity and so is no app of its own, it is no shell, and shellTool then
    // finds bash above it: the group is tool:rg with the terminal as host.
    ProcessGroup group(const ProcessSample &s) const
    {
        if (isOurs(s))
            return ourApp(m_names);
        if (auto app = bundleApp(s))
            return *app;
        // A shell goes to the app that hosts it and does not become a tool, even when another
        // shell started it. Without an app above, it stands for itself.
        if (isShell(s)) {
            if (auto app = appAncestor(s))
                return *app;
            const auto name = ProcessGroups::toolName(s);
            return { "process:" + name, name, ProcessGroup::Kind::process, std::nullopt, std::nullopt };
        }
        // Must come before the ancestor walk below, which would otherwise hand every command typed
        // into a terminal to the terminal.
        if (auto tool = shellTool(s))
            return *tool;
        if (s.responsiblePID != s.pid) {
            if (const auto *responsible = lookup(s.responsiblePID)) {
                if (auto app = bundleApp(*responsible))
                    return *app;
            }
        }
        if (auto app = appAncestor(s))
            return *app;
        const std::string exe = executableName(s);
        // The table is asked before the unit, so packagekitd counts as Software Update and not
        // under the name of its own system unit.
        const auto &table = serviceTable();
        if (const auto row = table.find(exe); row != table.end())
            return { row->second.id, row->second.name, ProcessGroup::Kind::service, std::nullopt, std::nullopt };
        if (auto unit = ProcessGroups::systemUnit(s.cgroup))
            return { "service:" + *unit, *unit, ProcessGroup::Kind::service, std::nullopt, std::nullopt };
        // The path is the vaguest hint and comes late: a helper in /usr/libexec/ with an app above
        // it has already been given to that app.
        for (auto prefix : kSystemPrefixes) {
            if (s.path.starts_with(prefix)) {
                return { std::string(ProcessGroups::systemID), std::string(ProcessGroups::systemName),
                         ProcessGroup::Kind::service, std::nullopt, std::nullopt };
            }
        }
        const auto name = ProcessGroups::toolName(s);
        return { "process:" + name, name, ProcessGroup::Kind::process, std::nullopt, std::nullopt };
    }

private:
    const ProcessSample *lookup(std::int32_t pid) const
    {
        const auto it = m_index.find(pid);
        return it == m_index.end() ? nullptr : it->second;
    }

    // The app this very process stands for: an executable inside an app installation, or the top
    // process of an app's cgroup.
    std::optional<ProcessGroup> bundleApp(const ProcessSample &s) const
    {
        // A parent of pid 0 or 1, or one absent from the samples, is passed as null, and ownApp
        // then accepts the process as the top of its cgroup.
        return ProcessGroups::ownApp(s, s.parentPID > 1 ? lookup(s.parentPID) : nullptr, m_names);
    }

    bool isOurs(const ProcessSample &s) const
    {
        if (isOurProgram(s))
            return true;
        // The engine is claimed through its direct parent only. Started from a shell it is a tool,
        // named with its command.
        const ProcessSample *parent = executableName(s) == kEngineFileName ? lookup(s.parentPID) : nullptr;
        return parent && isOurProgram(*parent);
    }

    static bool isShell(const ProcessSample &s)
    {
        const std::string key = executableName(s);
        return ProcessGroups::shells().contains(key);
    }

    // Climbs from the parent, without testing the process itself, until an ancestor stands for an
    // app. It gives up at pid 1 or below, at a pid that was not sampled, or after kMaxWalk steps.
    std::optional<ProcessGroup> appAncestor(const ProcessSample &s) const
    {
        std::int32_t p = s.parentPID;
        for (int step = 0; step < kMaxWalk; ++step) {
            if (p <= 1)
                return std::nullopt;
            const auto *ancestor = lookup(p);
            if (!ancestor)
                return std::nullopt;
            if (!ancestor->script) {
                if (auto app = bundleApp(*ancestor))
                    return app;
            }
            p = ancestor->parentPID;
        }
        return std::nullopt;
    }

    // Climbs until the parent is a shell, and the shell's direct child then names the tool, so
    // helpers count with the command that started them: for bash, then node running foo.js, then
    // rg, the rg process lands in tool:foo.
    std::optional<ProcessGroup> shellTool(const ProcessSample &s) const
    {
        const ProcessSample *cur = &s;
        for (int step = 0; step < kMaxWalk; ++step) {
            if (cur->parentPID < 2)
                return std::nullopt;
            const auto *par = lookup(cur->parentPID);
            if (!par)
                return std::nullopt;
            // Tested before isShell, so a shell that is itself the top process of an app ends the
            // search, and its commands go to that app through the later ancestor walk.
            if (!par->script && bundleApp(*par))
                return std::nullopt;
            if (isShell(*par)) {
                const std::string name =
                    cur->script ? ProcessGroups::scriptToolName(*cur->script) : ProcessGroups::toolName(*cur);
                // The host is not part of the id, so the same command run from two terminals has
                // one id but may differ in host.
                std::optional<std::string> host;
                if (auto app = appAncestor(*par))
                    host = app->name;
                return ProcessGroup { "tool:" + name, name, ProcessGroup::Kind::tool, std::nullopt, host };
            }
            cur = par;
        }
        return std::nullopt;
    }

    const Index &m_index;
    const ProcessGroups::AppNames &m_names;
};

} // namespace

const std::set<std::string, std::less<>> &ProcessGroups::shells()
{
    static const std::set<std::string, std::less<>> set = { "sh",   "bash", "zsh", "fish", "dash",
                                                            "tcsh", "ksh",  "nu",  "login" };
    return set;
}

// "1.2.3" and "2024-05-01" pass, "v18" does not. Empty text needs its own test because all_of is
// true for an empty range.
bool ProcessGroups::isVersionLike(std::string_view text)
{
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

std::string ProcessGroups::toolName(const ProcessSample &sample)
{
    // Runs of our engine differ by their command only.
    if (sample.command && executableName(sample) == kEngineFileName)
        return std::string(kEngineFileName) + " " + *sample.command;
    if (sample.path.empty())
        return sample.name;
    const std::string n = lastComponent(sample.path);
    if (!isVersionLike(n))
        return n;
    // The file is named by its version, so the folders above must supply the name:
    // /opt/foo/versions/1.2.3 skips "versions" and gives foo.
    std::string d = removingLastComponent(sample.path);
    for (;;) {
        // Also ends the loop, since the parent of "/" is "/" again; the version is then the best
        // name there is.
        if (d.size() < 2)
            return n;
        const std::string c = lastComponent(d);
        if (inLower(kInnerFolders, c) || isVersionLike(c)) {
            d = removingLastComponent(d);
            continue;
        }
        return c;
    }
}

std::string ProcessGroups::scriptToolName(const std::string &script)
{
    std::string n = lastComponent(script);
    // Requiring dot > 0 keeps a file called ".py" whole, and an extension outside the list stays
    // in the name.
    if (const auto dot = n.rfind('.');
        dot != std::string::npos && dot > 0 && inLower(kScriptExtensions, n.substr(dot + 1)))
        n = n.substr(0, dot);
    if (!inLower(kEntryNames, n))
        return n;
    // An entry name such as index says nothing, so the nearest folder that is not a build folder
    // names the tool: /x/foo/dist/index.js gives foo. With no such folder, as in /src/index.js,
    // the result is index.
    std::string d = removingLastComponent(script);
    while (!d.empty() && d != "/" && inLower(kBuildFolders, lastComponent(d)))
        d = removingLastComponent(d);
    const std::string c = d.empty() ? std::string() : lastComponent(d);
    return c.empty() || c == "/" ? n : c;
}

std::optional<ProcessGroups::AppIdentity> ProcessGroups::appFromCgroup(std::string_view cgroup)
{
    if (cgroup.starts_with("0::"))
        cgroup.remove_prefix(3);
    const auto parts = split(cgroup, '/');
    // The innermost app unit wins: a terminal tab's own scope sits inside the terminal's slice.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (auto snap = snapOfUnit(*it))
            return snap;
        if (auto id = appIdOfUnit(*it))
            return AppIdentity { *id, false };
    }
    return std::nullopt;
}

std::optional<ProcessGroup> ProcessGroups::ownApp(const ProcessSample &sample, const ProcessSample *parent,
                                                  const AppNames &names)
{
    if (sample.script)
        return std::nullopt;
    // The path is tested before the parent is compared, so a process run from a Flatpak or Snap
    // installation stands for its app even below another process of that app.
    if (auto app = appFromPath(sample.path))
        return appGroup(*app, names);
    const auto app = appFromCgroup(sample.cgroup);
    // A terminal whose parent has no app identity passes here, while the bash it starts inherits
    // the same identity and is refused.
    if (!app || (parent && appFromCgroup(parent->cgroup) == app))
        return std::nullopt;
    return appGroup(*app, names);
}

std::optional<ProcessGroups::AppIdentity> ProcessGroups::appFromPath(std::string_view path)
{
    if (const auto at = path.find("/flatpak/app/"); at != std::string_view::npos) {
        const auto rest = path.substr(at + 13);
        const auto slash = rest.find('/');
        if (slash != std::string_view::npos && slash > 0)
            return AppIdentity { std::string(rest.substr(0, slash)), false };
    }
    if (path.starts_with("/snap/")) {
        const auto rest = path.substr(6);
        const auto slash = rest.find('/');
        // /snap/bin holds the launchers of all snaps and is no snap itself. The key has the same
        // form as in snapOfUnit, so path and cgroup lead to one group.
        if (slash != std::string_view::npos && slash > 0 && rest.substr(0, slash) != "bin")
            return AppIdentity { "snap." + std::string(rest.substr(0, slash)), true };
    }
    return std::nullopt;
}

std::optional<std::string> ProcessGroups::systemUnit(std::string_view cgroup)
{
    if (cgroup.starts_with("0::"))
        cgroup.remove_prefix(3);
    if (!cgroup.starts_with("/system.slice/"))
        return std::nullopt;
    const auto parts = split(cgroup.substr(14), '/');
    const auto service = std::find_if(parts.rbegin(), parts.rend(), [](auto p) { return endsWith(p, ".service"); });
    if (service == parts.rend())
        return std::nullopt;
    std::string_view unit = *service;
    unit.remove_suffix(8);
    if (const auto at = unit.find('@'); at != std::string_view::npos)
        unit = unit.substr(0, at);
    if (unit.empty())
        return std::nullopt;
    return unescapeHexBytes(unit);
}

std::map<std::int32_t, ProcessGroup> ProcessGroups::assign(const std::vector<ProcessSample> &samples,
                                                           const AppNames &names)
{
    Index index;
    // The index must be complete before the first group call, because a parent may come after its
    // child in the samples. If a pid occurs twice, the later sample wins in both maps.
    for (const auto &s : samples)
        index[s.pid] = &s;
    const Grouper grouper(index, names);
    std::map<std::int32_t, ProcessGroup> groups;
    for (const auto &s : samples)
        groups[s.pid] = grouper.group(s);
    return groups;
}

} // namespace sorvik
