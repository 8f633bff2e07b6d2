/*
 * Decides which paths may be deleted by comparing path text with folders worked out once in the
 * constructor. A kept folder protects itself and the folders above it while its contents stay
 * deletable; the data directory protects its contents as well. That rule sits in isProtected, and
 * both reject, for a path handed in, and selectable, for a path about to be listed, consult it
 * after their check for lossy text.
 */
#include "engine/clean/DeletionPolicy.h"

#include "engine/core/PathText.h"
#include "engine/scan/SpaceBreakdown.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// The character after the prefix must be a slash, so /home/ab does not count as lying in /home/a.
bool within(const std::string &path, const std::string &folder)
{
    return path == folder ||
        (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/'));
}

// The home's standard folders: those user-dirs.dirs names (as xdg-user-dir reads them), and the usual
// names, which stay the user's own folders even where that file says otherwise or is missing.
std::vector<std::filesystem::path> userFolders(const CommandContext &ctx)
{
    std::vector<std::filesystem::path> out;
    const std::filesystem::path home = ctx.home();
    for (const char *name :
         { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos" })
        out.push_back(home / name);
    for (const auto &[folder, bucket] : SpaceBreakdown::userFolders(home.string(), ctx.xdgConfigHome().string()))
        out.emplace_back(folder);
    return out;
}

} // namespace

DeletionPolicy::DeletionPolicy(const CommandContext &ctx)
{
    std::vector<std::filesystem::path> kept = { ctx.home(),        ctx.xdgCacheHome(),    ctx.xdgConfigHome(),
                                                ctx.xdgDataHome(), ctx.home() / ".local", ctx.dataDir() };
    for (auto &folder : userFolders(ctx))
        kept.push_back(std::move(folder));
    // Each folder is kept as written and with its links resolved, so either spelling is
    // recognised; when resolving fails, the written form stands alone.
    for (const auto &keep : kept) {
        m_keep.push_back(keep.lexically_normal().string());
        std::error_code ec;
        const auto real = std::filesystem::weakly_canonical(keep, ec);
        if (!ec)
            m_keep.push_back(real.string());
    }
    for (auto &k : m_keep) {
        while (k.size() > 1 && k.back() == '/')
            k.pop_back();
    }
    std::error_code ec;
    const auto data = std::filesystem::weakly_canonical(ctx.dataDir(), ec);
    m_dataDir = ec ? ctx.dataDir().string() : data.string();
}

bool DeletionPolicy::isProtected(const std::string &path) const
{
    // /usr holds one slash and is refused here, as is text with no slash.
    if (std::count(path.begin(), path.end(), '/') <= 1)
        return true;
    if (within(path, m_dataDir))
        return true;
    // The kept folder is the first argument: with ~/.cache kept, the home folder is refused but
    // ~/.cache/pip is not.
    return std::any_of(m_keep.begin(), m_keep.end(), [&](const std::string &k) { return within(k, path); });
}

std::optional<CleanupOutcome> DeletionPolicy::reject(const std::string &given, std::string &normalized) const
{
    if (PathText::looksLossy(given))
        return CleanupOutcome::refused("lossy_path");
    normalized = PathText::normalizedAbsolute(given);
    if (normalized.empty())
        return CleanupOutcome::refused("invalid_path");
    if (isProtected(normalized))
        return CleanupOutcome::refused("protected");
    return std::nullopt;
}

bool DeletionPolicy::selectable(const std::string &path) const
{
    if (PathText::looksLossy(path) || isProtected(path))
        return false;
    // Removing an entry needs write access to the folder that holds it, so the parent is tested
    // and not the item.
    const auto slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    return ::access(parent.c_str(), W_OK) == 0;
}

} // namespace sorvik::engine
