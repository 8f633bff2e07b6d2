/*
 * Finds what the cleanup rules match and measures it. collect first has locate expand the rules'
 * fixed places on disk and measures those in scope, then, given a scan index, adds build output
 * found by folder name with sizes taken from the index. Fixed places take precedence over build
 * output, and earlier rules over later ones, so no two findings overlap between these sources. The
 * result is marked for exclusions and sorted by size.
 */
#include "engine/clean/FindingsScanner.h"

#include "engine/scan/DiskUsage.h"
#include "engine/clean/Exclusions.h"
#include "engine/core/PathText.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// A base folder with its links resolved, so the places offered are the real paths the deleter can open.
std::string realFolder(const std::filesystem::path &p)
{
    std::error_code ec;
    const auto real = std::filesystem::canonical(p, ec);
    // canonical fails for a folder that does not exist; the path as written is used then, and the
    // lookup below it finds nothing.
    return ec ? p.string() : real.string();
}

// Handles one star, standing for any run of characters, even none. *.log takes Xorg.0.log but not
// Xorg.0.log.old, so the rules list that ending separately.
bool matches(std::string_view pattern, std::string_view name)
{
    const auto star = pattern.find('*');
    if (star == std::string_view::npos)
        return pattern == name;
    const auto prefix = pattern.substr(0, star);
    const auto suffix = pattern.substr(star + 1);
    // The length check keeps prefix and suffix from sharing characters: a*a must not match a
    // single a.
    return name.size() >= prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
        name.substr(name.size() - suffix.size()) == suffix;
}

std::vector<std::string> listNames(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(d);
    // readdir gives names in no fixed order; sorting makes the order of the places found
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Expands one place, a path whose parts may hold one "*"; only real entries (no links) are kept.
void glob(const std::string &base, std::string_view rest, std::vector<std::string> &out)
{
    if (rest.empty()) {
        struct stat st
        {
        };
        // lstat looks at the entry itself, so a link is left out instead of being followed to its
        // target.
        if (::lstat(base.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            out.push_back(base);
        return;
    }
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    const std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.find('*') == std::string_view::npos) {
        const std::string next = base + "/" + std::string(part);
        struct stat st
        {
        };
        // A named part with more to come must be a real folder; a link here would lead the search
        // to another place. The last part is left to the check at the end of the path.
        if (!tail.empty() && (::lstat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return;
        glob(next, tail, out);
        return;
    }
    for (const auto &name : listNames(base)) {
        // Hidden names are skipped, as a shell's star does.
        if (name[0] != '.' && matches(part, name))
            glob(base + "/" + name, tail, out);
    }
}

bool within(const std::string &path, const std::string &folder)
{
    // The root needs its own case: in /usr the character after the prefix is u, not a slash, so
    // the test below would fail.
    if (folder == "/")
        return true;
    return path == folder ||
        (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

} // namespace

// Needs rule to be set, as it is read without a check. Empty tool and regenerates texts are left
// out of the object, not written as empty strings.
Json Finding::toJson() const
{
    Json j = Json::object();
    j["path"] = PathText::json(path);
    j["rule"] = rule->id;
    j["title"] = rule->title;
    j["category"] = rule->category;
    j["safety"] = rule->safety;
    if (!rule->tool.empty())
        j["tool"] = rule->tool;
    j["allocated_bytes"] = allocatedBytes;
    j["explanation"] = rule->explanation;
    if (!rule->regenerates.empty())
        j["regenerates"] = rule->regenerates;
    j["cleanup"] = { { "kind", rule->cleanup } };
    j["kind"] = kind;
    j["excluded"] = excluded;
    return j;
}

FindingsScanner::FindingsScanner(const CommandContext &ctx, ScanScope scope)
    : m_ctx(ctx)
    , m_scope(std::move(scope))
{ }

bool FindingsScanner::inScope(const std::string &path) const
{
    return within(path, m_scope.root);
}

// The numbers are the lengths of the prefixes: $CACHE/ has 7 characters, so $CACHE/pip becomes
// /home/u/.cache/pip when the cache folder is /home/u/.cache. A place without a known prefix is
// returned as it is.
std::string FindingsScanner::expand(const std::string &place) const
{
    const auto rest = [&](std::size_t n) {
        return place.substr(n);
    };
    if (place.rfind("~/", 0) == 0)
        return realFolder(m_ctx.home()) + "/" + rest(2);
    if (place.rfind("$CACHE/", 0) == 0)
        return realFolder(m_ctx.xdgCacheHome()) + "/" + rest(7);
    if (place.rfind("$CONFIG/", 0) == 0)
        return realFolder(m_ctx.xdgConfigHome()) + "/" + rest(8);
    if (place.rfind("$DATA/", 0) == 0)
        return realFolder(m_ctx.xdgDataHome()) + "/" + rest(6);
    return place;
}

// Walks the rules in table order and returns the places that exist, each with the rule that
// claimed it. The whole table is searched whatever the scope; collect applies the scope later.
std::vector<std::pair<std::string, const FindingRule *>> FindingsScanner::locate() const
{
    std::vector<std::pair<std::string, const FindingRule *>> found;
    const std::string dataDir = m_ctx.dataDir().string();
    for (const auto &rule : findingRules()) {
        for (const auto &place : rule.places) {
            const std::string pattern = expand(place);
            const auto firstStar = pattern.find('*');
            const auto baseEnd = pattern.rfind('/', firstStar == std::string::npos ? pattern.size() : firstStar);
            std::vector<std::string> paths;
            glob(pattern.substr(0, baseEnd), std::string_view(pattern).substr(baseEnd + 1), paths);
            for (const auto &path : paths) {
                // A place claimed by an earlier rule, inside one, or holding one is not offered again.
                const bool claimed = std::any_of(found.begin(), found.end(), [&](const auto &f) {
                    return within(path, f.first) || within(f.first, path);
                });
                // A place that is or holds the engine's data directory is dropped, as are places
                // that are not the user's own.
                if (!claimed && !within(dataDir, path) && usersOwn(path))
                    found.emplace_back(path, &rule);
            }
        }
    }
    return found;
}

bool FindingsScanner::usersOwn(const std::string &path) const
{
    static const char *const kSystemFolders[] = { "/usr", "/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin",
                                                  "/etc", "/var", "/opt",   "/boot",  "/snap",   "/srv", "/nix" };
    // The home is tested before the system folders, so a home that itself lies under one, such as
    // /var/home/u, is not ruled out by /var.
    const bool inHome = within(path, m_ctx.home().string());
    if (!inHome && std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders), [&](const char *system) {
            return within(path, system);
        }))
        return false;
    struct stat st
    {
    };
    // Ownership is compared with the effective user. An entry that has vanished fails lstat and
    // counts as not owned.
    return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

const FindingRule *FindingsScanner::buildOutputRule(const ScanIndex &index, NodeId folder) const
{
    if (index.kind(folder) != EntryKind::Folder || folder == ScanIndex::kRoot)
        return nullptr;
    const std::string name = index.name(folder);
    for (const auto &rule : findingRules()) {
        if (rule.folderName.empty() || rule.folderName != name)
            continue;
        // The marker is looked up among the folder's siblings, through its parent. If it is
        // missing, the search goes on, so a later rule with the same folder name can still fit.
        // Once a rule fits, ownership decides, and no other rule is tried.
        if (rule.marker.empty() || index.child(index.parent(folder), rule.marker) != ScanIndex::kNoNode)
            return usersOwn(index.path(folder)) ? &rule : nullptr;
    }
    return nullptr;
}

void FindingsScanner::addBuildOutput(const ScanIndex &index, std::vector<Finding> &out) const
{
    // Folder names any rule looks for, to skip the common case quickly.
    std::vector<std::string_view> names;
    for (const auto &rule : findingRules()) {
        if (!rule.folderName.empty())
            names.push_back(rule.folderName);
    }
    // Marks folders that are a match or lie inside one. The single pass relies on a parent having
    // a lower id than its children, so that the parent's mark is set before it is read.
    std::vector<bool> matched(index.size(), false);
    for (NodeId id = 1; id < index.size(); ++id) {
        // Cancel is polled once every 16384 entries to keep the loop cheap; what was found so far
        // stays in out.
        if (id % 16384 == 0 && m_ctx.cancelled())
            return;
        if (index.kind(id) != EntryKind::Folder)
            continue;
        // Output inside other output (a package's own node_modules) belongs to the outer match.
        if (matched[index.parent(id)]) {
            matched[id] = true;
            continue;
        }
        const std::string name = index.name(id);
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        const FindingRule *rule = buildOutputRule(index, id);
        if (!rule)
            continue;
        // Set only after a rule fits: a target folder without its marker stays unmarked, and the
        // folders inside it are still searched.
        matched[id] = true;
        Finding f;
        f.path = index.path(id);
        f.rule = rule;
        f.allocatedBytes = index.allocatedBytes(id);
        out.push_back(std::move(f));
    }
}

std::vector<Finding> FindingsScanner::collect(const ScanIndex *index, const std::vector<std::string> &excluded)
{
    std::vector<Finding> findings;
    DiskUsage usage;
    std::uint64_t lastReport = 0;
    // Called while measuring: it sends progress at most every 100 ms, and its return value carries
    // the cancel back to the walk.
    usage.onFolder = [&](const DiskUsage &u) {
        const std::uint64_t now = m_ctx.elapsedMs();
        if (m_ctx.wantsProgress() && now - lastReport >= 100) {
            lastReport = now;
            m_ctx.progress("walking",
                           { { "directories_read", u.foldersRead() },
                             { "files_seen", u.filesSeen() },
                             { "allocated_bytes", u.bytesSeen() } });
        }
        return !m_ctx.cancelled();
    };
    // Kept whole, because places out of scope or with nothing to clean still count as claimed when
    // build output is checked below.
    const auto places = locate();
    for (const auto &[path, rule] : places) {
        // After a cancel the remaining places are passed over and the findings made so far are
        // still returned, so the list may be partial.
        if (!inScope(path) || m_ctx.cancelled())
            continue;
        const Usage u = usage.measure(path);
        if (!u.exists || u.isSymlink || (u.isDirectory && u.files == 0) || u.allocatedBytes == 0)
            continue; // nothing there to clean
        Finding f;
        f.path = path;
        f.rule = rule;
        f.allocatedBytes = u.allocatedBytes;
        f.kind = u.isDirectory ? "folder" : "file";
        findings.push_back(std::move(f));
    }
    if (index) {
        std::vector<Finding> built;
        addBuildOutput(*index, built);
        for (auto &f : built) {
            // A node_modules folder inside the Yarn cache already belongs to that place; listing
            // it too would count its bytes twice.
            const bool claimed = std::any_of(places.begin(), places.end(), [&](const auto &p) {
                return within(f.path, p.first) || within(p.first, f.path);
            });
            if (inScope(f.path) && !claimed)
                findings.push_back(std::move(f));
        }
    }
    // Excluded findings are marked and stay in the list.
    for (auto &f : findings)
        f.excluded = Exclusions::covers(excluded, f.path);
    // Largest first; equal sizes are ordered by path, so the same findings come out in the same
    // order each time.
    std::sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.allocatedBytes != b.allocatedBytes ? a.allocatedBytes > b.allocatedBytes : a.path < b.path;
    });
    return findings;
}

} // namespace sorvik::engine
