#include "tests/engine/FixtureScan.h"

#include "engine/CommandTable.h"
#include "engine/ScanIndexWriter.h"

#include <dirent.h>
#include <map>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

namespace sorvik::test {
namespace fs = std::filesystem;
using namespace sorvik::engine;

engine::ScanScope folderScope(const fs::path &root)
{
    ScanScope scope;
    scope.kind = ScanScope::Kind::Path;
    scope.root = fs::canonical(root).string();
    return scope;
}

void saveFixtureScan(const fs::path &rootPath, const fs::path &dataDir, const ScanScope &scope)
{
    std::vector<IndexNode> nodes;
    std::string names;
    std::vector<std::string> paths;
    std::set<std::pair<dev_t, ino_t>> linked;
    const auto add = [&](const std::string &path, std::string_view name, NodeId parent) {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0)
            throw std::runtime_error("lstat " + path);
        IndexNode n;
        n.nameOffset = names.size();
        n.nameLength = static_cast<std::uint16_t>(name.size());
        names += name;
        n.parent = parent;
        n.kind = S_ISDIR(st.st_mode) ? EntryKind::Folder
            : S_ISLNK(st.st_mode)    ? EntryKind::Symlink
            : S_ISREG(st.st_mode)    ? EntryKind::File
                                     : EntryKind::Other;
        n.allocatedBytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
        n.logicalBytes = n.kind == EntryKind::Folder ? 0 : static_cast<std::uint64_t>(st.st_size);
        n.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        n.atimeNs = st.st_atim.tv_sec * 1000000000LL + st.st_atim.tv_nsec;
        n.inode = st.st_ino;
        n.device = st.st_dev;
        n.files = n.kind == EntryKind::Folder ? 0 : 1;
        if (n.kind != EntryKind::Folder && st.st_nlink > 1 && !linked.emplace(st.st_dev, st.st_ino).second) {
            n.flags |= IndexNode::kRepeatedLink;
            n.allocatedBytes = 0;
        }
        nodes.push_back(n);
        paths.push_back(path);
    };
    add(scope.root, scope.root, ScanIndex::kNoNode);
    (void)rootPath;
    // Breadth first, so the children of each folder get consecutive ids.
    for (NodeId id = 0; id < nodes.size(); ++id) {
        if (nodes[id].kind != EntryKind::Folder)
            continue;
        std::vector<std::string> children;
        if (DIR *d = ::opendir(paths[id].c_str())) {
            while (const dirent *e = ::readdir(d)) {
                const std::string_view n = e->d_name;
                if (n != "." && n != "..")
                    children.emplace_back(n);
            }
            ::closedir(d);
        }
        nodes[id].firstChild = static_cast<NodeId>(nodes.size());
        nodes[id].childCount = static_cast<std::uint32_t>(children.size());
        const std::string base = paths[id] == "/" ? "" : paths[id];
        for (const auto &c : children)
            add(base + "/" + c, c, id);
    }
    for (NodeId id = static_cast<NodeId>(nodes.size()); id-- > 1;) {
        nodes[nodes[id].parent].allocatedBytes += nodes[id].allocatedBytes;
        nodes[nodes[id].parent].logicalBytes += nodes[id].logicalBytes;
        nodes[nodes[id].parent].files += nodes[id].files;
    }
    const std::span<const IndexNode> chunk(nodes);
    const std::string_view pool(names);
    std::string error;
    const Json report { { "scope", { { "kind", scope.kindText() }, { "path", scope.root } } } };
    if (!ScanIndexWriter::write(scope.indexFile(dataDir), std::span(&chunk, 1), std::span(&pool, 1), report, &error))
        throw std::runtime_error("index: " + error);
}

Json EngineEnv::run(std::vector<std::string> args, const std::atomic<bool> *cancel)
{
    CommandContext ctx;
    ctx.args.assign(args.begin() + 1, args.end());
    ctx.environment = vars;
    ctx.cancelFlag = cancel;
    progress.clear();
    ctx.progressSink = [this](const Json &line) {
        progress.push_back(line);
    };
    const Answer answer = runCommand(ctx, args.front());
    return finalLine(answer, args.front());
}

} // namespace sorvik::test
