/*
 * Divides the allocated bytes and file counts of a saved scan among nine fixed buckets by walking
 * its tree from the root. Path rules live in a tree of name nodes that compute() builds in order:
 * system rules, then one home subtree shared by the homes, then the caller's folder rules on
 * copied nodes. The walk moves down the scan and the rule tree together, and a child inherits its
 * parent's bucket until a path rule, a dot-name in a home, a developer folder name or the caller's
 * callback changes it. userFolders() stands apart and produces folder rules that can be passed in.
 */
#include "engine/scan/SpaceBreakdown.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <unordered_map>

namespace sorvik::engine {

namespace {

// Entries walked between two looks at the cancel flag.
constexpr std::size_t kCancelStride = 16384;

// The values index kIds, kLabels and SpaceBreakdown::buckets, so the three orders must change
// together. kBucketCount has to stay last because it sizes the result.
enum Bucket : int { Applications, AppData, Developer, AiAgents, Documents, Media, Downloads, System, Other, kBucketCount };

const char *const kIds[] = {"applications", "app_data", "developer", "ai_agents", "documents",
                            "media",        "downloads", "system",   "other"};
const char *const kLabels[] = {"Applications", "App Data", "Developer", "AI Agents", "Documents",
                               "Media",        "Downloads", "System",   "Other"};

// Rules relative to a home folder. Deeper rules win over shallower ones.
const std::pair<const char *, Bucket> kHomeRules[] = {
    {".claude", AiAgents}, {".codex", AiAgents}, {".gemini", AiAgents}, {".cursor", AiAgents},
    {".aider", AiAgents}, {".continue", AiAgents}, {".ollama", AiAgents}, {".lmstudio", AiAgents},
    {".windsurf", AiAgents}, {".codeium", AiAgents}, {".cache/huggingface", AiAgents},
    {".config/Claude", AiAgents}, {".config/Cursor", AiAgents}, {".local/share/claude", AiAgents},

    {".cargo", Developer}, {".rustup", Developer}, {".npm", Developer}, {".pnpm-store", Developer},
    {".yarn", Developer}, {".gradle", Developer}, {".m2", Developer}, {".ivy2", Developer}, {".sbt", Developer},
    {"go", Developer}, {".cache/go-build", Developer}, {".cache/pip", Developer}, {".cache/pypoetry", Developer},
    {".cache/yarn", Developer}, {".cache/bazel", Developer}, {".ccache", Developer}, {".cache/ccache", Developer},
    {".cache/JetBrains", Developer}, {".nvm", Developer}, {".pyenv", Developer}, {".rbenv", Developer},
    {".conda", Developer}, {"anaconda3", Developer}, {"miniconda3", Developer}, {".android", Developer},
    {"Android", Developer}, {".vscode", Developer}, {".vscode-server", Developer},
    {".local/share/JetBrains", Developer}, {".config/JetBrains", Developer}, {".docker", Developer},
    {".minikube", Developer}, {".deno", Developer}, {".bun", Developer}, {".dotnet", Developer},
    {".nuget", Developer}, {".stack", Developer}, {".cabal", Developer}, {".ghcup", Developer},
    {".opam", Developer}, {".julia", Developer}, {".platformio", Developer}, {".arduino15", Developer},
    {"src", Developer}, {"projects", Developer}, {"code", Developer}, {"dev", Developer}, {"git", Developer},
    {"repos", Developer}, {"workspace", Developer},

    {"Applications", Applications}, {".local/bin", Applications}, {".local/share/flatpak", Applications},
    {".local/share/applications", Applications}, {".steam", Applications}, {".local/share/Steam", Applications},

    {".config", AppData}, {".local", AppData}, {".cache", AppData}, {".var", AppData}, {".mozilla", AppData},
    {".thunderbird", AppData},

    {"Documents", Documents}, {"Desktop", Documents}, {"Templates", Documents}, {"Public", Documents},
    {"Pictures", Media}, {"Music", Media}, {"Videos", Media},
    {"Downloads", Downloads},
};

// Absolute paths, matched by whole names. The order of the entries does not matter, since depth
// decides: /var is System, yet /var/lib/docker below it is Developer.
const std::pair<const char *, Bucket> kSystemRules[] = {
    {"/usr", System}, {"/bin", System}, {"/sbin", System}, {"/lib", System}, {"/lib32", System},
    {"/lib64", System}, {"/libx32", System}, {"/boot", System}, {"/etc", System}, {"/var", System},
    {"/swapfile", System}, {"/swap.img", System},
    {"/opt", Applications}, {"/snap", Applications}, {"/var/lib/flatpak", Applications},
    {"/var/lib/snapd", Applications}, {"/usr/local", Applications},
    {"/var/lib/docker", Developer}, {"/var/lib/containers", Developer},
};

// Folder names that are developer data at any depth.
const char *const kDeveloperNames[] = {"node_modules", ".venv", "venv", "__pycache__", ".tox", ".pytest_cache",
                                       ".mypy_cache", ".gradle", ".next", ".git"};

// One folder name in the rule tree. Nodes are held by shared_ptr because the same home subtree
// hangs in several places, so a change made through one place shows in the others unless the node
// is copied first.
struct Trie
{
    // -1 leaves the parent's bucket in force. For /var/lib/docker the middle node "lib" has -1, so
    // /var/lib stays System like /var.
    int bucket = -1;       // the rule ending here, if any
    bool hidden = false;   // a home: unmatched dot-folders below are app data
    std::map<std::string, std::shared_ptr<Trie>, std::less<>> children;
    std::shared_ptr<Trie> any; // "*": every name (the homes in /home)

    // An exact name wins over the wildcard, which lets one home under /home carry rules of its
    // own. Null means that no path rule can match here or deeper.
    Trie *step(std::string_view name) const
    {
        const auto it = children.find(name);
        if (it != children.end())
            return it->second.get();
        return any.get();
    }
    // Finds or creates the exact child and ignores the wildcard, so building rules never writes
    // into the node that "any" points to.
    std::shared_ptr<Trie> &at(const std::string &name)
    {
        auto &slot = children[name];
        if (!slot)
            slot = std::make_shared<Trie>();
        return slot;
    }
};

// Splits the path at slashes, skipping repeated ones, and creates missing nodes on the way. Only
// the last node gets the bucket, so ".cache/pip" leaves ".cache" to its own rule, whichever is
// added first.
void addRule(std::shared_ptr<Trie> node, std::string_view path, int bucket)
{
    while (!path.empty()) {
        while (!path.empty() && path.front() == '/')
            path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string part(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!part.empty())
            node = node->at(part);
    }
    node->bucket = bucket;
}

// Built once and hung under each home. The top node has bucket Other, so a home starts afresh even
// when it lies below a folder with another bucket.
std::shared_ptr<Trie> homeRules()
{
    auto home = std::make_shared<Trie>();
    home->bucket = Other;
    home->hidden = true;
    for (const auto &[path, bucket] : kHomeRules)
        addRule(home, path, bucket);
    return home;
}

// Places a shared home subtree at an absolute folder.
void attachHome(const std::shared_ptr<Trie> &root, const std::string &path, const std::shared_ptr<Trie> &home)
{
    std::shared_ptr<Trie> node = root;
    std::vector<std::string> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        const auto slash = rest.find('/');
        if (!rest.empty())
            parts.emplace_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    // A path of slashes only has no last name to hang the home on, and the root of the rules must
    // not be replaced.
    if (parts.empty())
        return;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        node = node->at(parts[i]);
    // Replaces whatever node stood at this name, along with the rules below it. Folder rules
    // therefore have to be added after the homes.
    node->children[parts.back()] = home;
}

} // namespace

// Reads KEY="value" lines and returns pairs of absolute path and bucket id in file order. A file
// that cannot be opened gives an empty list, because the first getline fails.
std::vector<std::pair<std::string, std::string>> SpaceBreakdown::userFolders(const std::string &home,
                                                                            const std::string &configHome)
{
    static const std::pair<const char *, const char *> kKeys[] = {
        {"XDG_DOCUMENTS_DIR", "documents"}, {"XDG_DESKTOP_DIR", "documents"}, {"XDG_TEMPLATES_DIR", "documents"},
        {"XDG_PUBLICSHARE_DIR", "documents"}, {"XDG_DOWNLOAD_DIR", "downloads"}, {"XDG_MUSIC_DIR", "media"},
        {"XDG_PICTURES_DIR", "media"}, {"XDG_VIDEOS_DIR", "media"}};
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with home /home/user, "$HOME/Music" becomes
        // /home/user/Music. Other relative values fail the slash test below.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A folder set to the home itself means "not used" in that file.
        if (value.empty() || value[0] != '/' || value == home || value == home + "/")
            continue;
        for (const auto &[name, bucket] : kKeys) {
            if (key == name)
                out.emplace_back(value, bucket);
        }
    }
    return out;
}

// Works in three stages: build the rules, follow the scan root's own path through them to find its
// starting bucket, then walk the index. The rules are local to the call, so the folder rules of
// one call do not reach the next.
SpaceBreakdown SpaceBreakdown::compute(const ScanIndex &index, const std::vector<std::string> &homes,
                                       const std::vector<std::pair<std::string, std::string>> &folders,
                                       const FolderBucket &folderBucket, const std::function<bool()> &cancelled)
{
    auto root = std::make_shared<Trie>();
    root->bucket = Other;
    for (const auto &[path, bucket] : kSystemRules)
        addRule(root, path, bucket);
    const auto home = homeRules();
    // Any name in /home gets the home rules. The homes attached below need this only when they lie
    // elsewhere.
    root->at("home")->any = home;
    root->at("home")->bucket = Other;
    attachHome(root, "/root", home);
    for (const auto &h : homes) {
        if (!h.empty() && h != "/")
            attachHome(root, h, home);
    }
    // Folder rules go into a copy of the rules at their place, so other homes are not affected.
    for (const auto &[path, id] : folders) {
        // The position in kIds is the bucket number. A folder with an unknown id is skipped
        // without touching the rules.
        const auto bucket = std::find(std::begin(kIds), std::end(kIds), id);
        if (bucket == std::end(kIds))
            continue;
        std::shared_ptr<Trie> node = root;
        std::string_view rest(path);
        while (!rest.empty()) {
            while (!rest.empty() && rest.front() == '/')
                rest.remove_prefix(1);
            if (rest.empty())
                break;
            const auto slash = rest.find('/');
            const std::string part(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            // Takes the exact child or else the wildcard, so a rule inside /home/user starts from
            // the shared home rules. The copy is shallow: deeper nodes stay shared until the loop
            // reaches and copies them too.
            std::shared_ptr<Trie> next = node->children.count(part) ? node->children[part] : node->any;
            // Copy shared rule nodes on the way down before changing them.
            next = next ? std::make_shared<Trie>(*next) : std::make_shared<Trie>();
            node->children[part] = next;
            node = next;
        }
        // The copied node keeps its children, so deeper rules still win inside this folder. When
        // two entries name the same path, the later one sets the bucket.
        node->bucket = static_cast<int>(bucket - std::begin(kIds));
    }

    SpaceBreakdown out;
    out.buckets.resize(kBucketCount);
    for (int b = 0; b < kBucketCount; ++b) {
        out.buckets[b].id = kIds[b];
        out.buckets[b].label = kLabels[b];
    }
    // Taken from the index and not summed from the buckets, so it stays whole even when the walk
    // is cancelled early.
    out.totalAllocatedBytes = index.allocatedBytes(ScanIndex::kRoot);

    // Find where the scan root sits among the rules.
    const Trie *start = root.get();
    int startBucket = Other;
    {
        const std::string rootPath = index.name(ScanIndex::kRoot);
        std::string_view rest = rootPath;
        // A scan may start deep in the system, and its root must still get the bucket it would
        // have in a full scan. For /var/lib/docker/volumes the bucket goes Other, System, System,
        // Developer, and the last step leaves the rules with Developer kept.
        while (start && !rest.empty()) {
            while (!rest.empty() && rest.front() == '/')
                rest.remove_prefix(1);
            if (rest.empty())
                break;
            const auto slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            // Read before stepping, because the dot-name rule depends on the parent being a home
            // and step() may return null.
            const bool parentHidden = start->hidden;
            start = start->step(part);
            if (start && start->bucket >= 0)
                startBucket = start->bucket;
            else if (parentHidden && !part.empty() && part.front() == '.')
                startBucket = AppData;
        }
    }

    // An entry waiting to be counted, with its bucket already decided. A null rule means the path
    // has left the rule tree and only names and the callback can still change the bucket. The
    // pointers stay valid because root owns the nodes until compute() returns.
    struct Item
    {
        NodeId node;
        const Trie *rule;
        int bucket;
    };
    std::vector<Item> stack{{ScanIndex::kRoot, start, startBucket}};
    for (std::size_t seen = 0; !stack.empty(); ++seen) {
        // Also asked before the first entry, since 0 is a multiple of the stride. Breaking out
        // still runs the sort below, so partial lists are in order.
        if (seen % kCancelStride == 0 && cancelled && cancelled())
            break;
        const Item item = stack.back();
        stack.pop_back();
        // Inside this member function Bucket names the struct SpaceBreakdown::Bucket, not the enum
        // above.
        Bucket &bucket = out.buckets[item.bucket];
        const std::uint64_t allocated = index.allocatedBytes(item.node);
        if (index.kind(item.node) != EntryKind::Folder) {
            bucket.allocatedBytes += allocated;
            bucket.files += 1;
            continue;
        }
        // Sum of the children, to separate what the folder itself uses: a folder of 20480 bytes
        // with children of 16384 adds 4096 here, and the children add the rest when their turn
        // comes.
        std::uint64_t below = 0;
        const auto children = index.children(item.node);
        // The reader has no node argument, so next() must run exactly once per child and in child
        // order, or names and nodes drift apart.
        ScanIndex::Names names(index, children.first);
        for (NodeId c : children) {
            const EntryKind childKind = index.kind(c);
            const std::uint64_t childBytes = index.allocatedBytes(c);
            below += childBytes;
            const std::string_view name = names.next();
            const Trie *rule = item.rule ? item.rule->step(name) : nullptr;
            int b = item.bucket;
            bool ruleRoot = false;
            // A rule that repeats the inherited bucket does not start a new entry in the folders
            // list, so /home, which is Other below an Other root, is not listed.
            if (rule && rule->bucket >= 0 && rule->bucket != item.bucket) {
                b = rule->bucket;
                ruleRoot = true;
            } else if (item.rule && item.rule->hidden && !rule && !name.empty() && name.front() == '.'
                       && item.bucket != AppData) {
                // The kind is not tested, so a plain file such as ~/.profile counts as app data
                // too. Only folders can enter the folders list further down.
                b = AppData;
                ruleRoot = true;
            }
            // Overrides a path rule: .git inside ~/.claude counts as Developer although its parent
            // is AiAgents.
            if (childKind == EntryKind::Folder && b != Developer
                && std::find(std::begin(kDeveloperNames), std::end(kDeveloperNames), name) != std::end(kDeveloperNames)) {
                b = Developer;
                ruleRoot = true;
            }
            // Asked last, so its answer beats path and name rules. Null or an id not in kIds keeps
            // the bucket found so far.
            if (childKind == EntryKind::Folder && folderBucket) {
                const char *id = folderBucket(c, name);
                const auto ruled = id ? std::find_if(std::begin(kIds), std::end(kIds),
                                                     [id](const char *known) { return std::string_view(known) == id; })
                                      : std::end(kIds);
                if (ruled != std::end(kIds) && ruled - std::begin(kIds) != b) {
                    b = static_cast<int>(ruled - std::begin(kIds));
                    ruleRoot = true;
                }
            }
            if (ruleRoot && childKind == EntryKind::Folder && childBytes > 0)
                out.buckets[b].folders.push_back({c, childBytes});
            // The child's bucket travels with it, which is how a rule covers everything below its
            // folder until another one applies.
            stack.push_back({c, rule, b});
        }
        // The folder's own blocks (its entries table) stay with its bucket.
        bucket.allocatedBytes += allocated > below ? allocated - below : 0;
    }
    for (auto &b : out.buckets) {
        std::sort(b.folders.begin(), b.folders.end(),
                  [](const Folder &x, const Folder &y) { return x.allocatedBytes > y.allocatedBytes; });
    }
    return out;
}

} // namespace sorvik::engine
