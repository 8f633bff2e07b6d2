/*
 * Turns a command's scope arguments into a scan scope, and the scope into the path of its index
 * file. A folder is resolved before it is stored because its index name is a hash of the root's
 * bytes, so a relative path and a symlink to the same folder find one index.
 */
#include "engine/scan/ScanScope.h"

#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace sorvik::engine {

std::string ScanScope::kindText() const
{
    return kind == Kind::Drive ? "drive" : "path";
}

std::optional<ScanScope> ScanScope::fromArgs(const CommandContext &ctx, std::string *error)
{
    const auto fail = [&](std::string message) -> std::optional<ScanScope> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    const auto path = ctx.option("--path");
    const auto scope = ctx.option("--scope");
    if (path && scope && *scope != "path")
        return fail("Give either --scope drive or --path, not both.");
    if (!path) {
        // Without --path, "--scope path" is refused here too, as it names no folder.
        if (scope && *scope != "drive")
            return fail("Unknown scope \"" + *scope + "\"; use --scope drive or --path DIR.");
        return ScanScope{};
    }
    if (path->empty())
        return fail("--path needs a folder.");
    // A relative folder is taken from the working folder, as a shell user means it.
    char *resolved = ::realpath(path->c_str(), nullptr);
    if (!resolved)
        return fail("The folder \"" + *path + "\" does not exist.");
    std::string root(resolved);
    // realpath allocated the buffer, so it is freed once copied, before any later return.
    std::free(resolved);
    struct stat st{};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail("\"" + *path + "\" is not a folder.");
    ScanScope s;
    s.kind = Kind::Path;
    s.root = std::move(root);
    return s;
}

std::filesystem::path ScanScope::indexFile(const std::filesystem::path &dataDir) const
{
    // Goes by kind, not root: --path / gets a hashed name, not drive.idx.
    if (kind == Kind::Drive)
        return dataDir / "scans" / "drive.idx";
    // 16 zero-padded digits and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(root.data(), root.size())));
    return dataDir / "scans" / (std::string("path-") + hex + ".idx");
}

} // namespace sorvik::engine
