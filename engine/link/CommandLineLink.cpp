/*
 * Works out whether the user can start this engine as `sorvik` and, on request, changes the link
 * and the shell profile to make or undo that. check(), link() and unlink() each start from
 * inspect(), which turns the disk and the search path into a LinkState, and answer through
 * describe(). The state decides what may be written: link() creates a link only for NotInstalled
 * or Broken, and unlink() deletes one only when the state shows it is the engine's. Nothing is
 * cached besides m_env, so link() and unlink() inspect again after a change.
 */
#include "engine/link/CommandLineLink.h"

#include "engine/core/FileUtil.h"
#include "engine/link/MarkedBlock.h"
#include "engine/core/PathText.h"

#include <cerrno>
#include <climits>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

const char *const CommandLineLink::kProfileBegin = "# >>> sorvik command-line link >>>";
const char *const CommandLineLink::kProfileEnd = "# <<< sorvik command-line link <<<";

namespace {

// The names stand in the order of the Status enumerators, because the enum value is the index. A
// new Status needs its name at the same position, or the answer reports the wrong state or reads
// past the array.
const char *statusText(int status)
{
    static const char *const names[] = {"not_installed", "installed", "installed_other", "broken", "conflict", "unknown"};
    return names[status];
}

std::optional<std::string> readLink(const fs::path &path)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink() cuts a long target without an error and adds no terminating zero. A completely
    // filled buffer may therefore be a cut path and counts as a failure.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

// stat() follows links, so a link and the file it leads to count as the same file. If either path
// is missing, the answer is false.
bool sameFile(const fs::path &a, const fs::path &b)
{
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// Creates or replaces a symbolic link in one step: a new link under a temporary name, then rename(2).
bool replaceWithSymlink(const fs::path &link, const fs::path &target)
{
    std::random_device random;
    // The temporary link sits in the same folder as the final one, because rename() cannot move
    // between file systems.
    const fs::path temp = link.parent_path() / (".sorvik-link-" + std::to_string(random()));
    if (::symlink(target.c_str(), temp.c_str()) != 0)
        return false;
    // rename() replaces whatever non-directory has the final name, even a regular file, so link()
    // must rule out Conflict before it gets here. A failed rename takes the temporary link away
    // again.
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

CommandLineLink::CommandLineLink(Environment env)
    : m_env(std::move(env))
{
}

fs::path CommandLineLink::linkPath() const
{
    return m_env.home / ".local/bin/sorvik";
}

// Picks the profile by the last part of the shell path: `/usr/bin/zsh` gives `zsh` and so .zshrc,
// under zdotdir when that is set. An empty or other shell falls through to ~/.profile.
fs::path CommandLineLink::profilePath() const
{
    const std::string shell = fs::path(m_env.shell).filename().string();
    if (shell == "zsh")
        return (m_env.zdotdir.empty() ? m_env.home : fs::path(m_env.zdotdir)) / ".zshrc";
    if (shell == "bash")
        return m_env.home / ".bashrc";
    if (shell == "fish")
        return m_env.configHome / "fish/conf.d/sorvik.fish";
    return m_env.home / ".profile";
}

std::string CommandLineLink::profileBody() const
{
    if (fs::path(m_env.shell).filename() == "fish")
        return "fish_add_path --global --path \"$HOME/.local/bin\"\n";
    // $HOME goes into the profile unexpanded, so the shell fills it in at each start.
    return "export PATH=\"$HOME/.local/bin:$PATH\"\n";
}

// Judges by the text alone, so it also works for a target that no longer exists:
// `/opt/a/libexec/disk-sorvik/sorvik` passes. The size test comes first because the subtraction
// would wrap around for a shorter target.
bool CommandLineLink::looksLikeEngine(const std::string &target)
{
    const std::string suffix = "/libexec/disk-sorvik/sorvik";
    return target.size() >= suffix.size() && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<fs::path> CommandLineLink::commandOnSearchPath() const
{
    std::stringstream parts(m_env.searchPath);
    std::string dir;
    while (std::getline(parts, dir, ':')) {
        // Empty and relative entries depend on the current folder, so they say nothing lasting
        // about the command.
        if (dir.empty() || !fs::path(dir).is_absolute())
            continue;
        const fs::path command = fs::path(dir) / "sorvik";
        if (sameFile(command, m_env.engine) && ::access(command.c_str(), X_OK) == 0)
            return command;
    }
    return std::nullopt;
}

// describe() puts the found command in `path` when there is one and linkPath() otherwise, so an
// installed state with a different path means a command found on the search path.
bool CommandLineLink::namesOtherCommand(const Json &cli) const
{
    return cli.value("status", "") == "installed" && cli.contains("path") &&
        cli["path"].value("display", "") != linkPath().string();
}

CommandLineLink::LinkState CommandLineLink::inspect() const
{
    const fs::path link = linkPath();
    struct stat st{};
    if (::lstat(link.c_str(), &st) != 0) {
        // Only a missing file or parent folder proves that the place is free. Other errors, such
        // as a denied permission, give Unknown, and link() then writes nothing.
        if (errno != ENOENT && errno != ENOTDIR)
            return {Status::Unknown, std::nullopt};
        if (auto command = commandOnSearchPath()) {
            // A package's link is relative to its own folder; say where it leads.
            auto target = readLink(*command);
            // For example, /usr/bin/sorvik with the target `../libexec/disk-sorvik/sorvik` is
            // reported as /usr/libexec/disk-sorvik/sorvik.
            if (target && !fs::path(*target).is_absolute())
                target = (command->parent_path() / *target).lexically_normal().string();
            // A filled command is what tells this Installed from one through our own link. link()
            // then skips the profile, and unlink() does not touch linkPath().
            return {Status::Installed, std::move(target), std::move(command)};
        }
        return {Status::NotInstalled, std::nullopt};
    }
    if (!S_ISLNK(st.st_mode))
        return {Status::Conflict, std::nullopt};

    const auto target = readLink(link);
    if (!target)
        return {Status::Unknown, std::nullopt};
    // A relative target counts from the link's folder, not from the folder the process runs in.
    const fs::path resolved = fs::path(*target).is_absolute() ? fs::path(*target) : link.parent_path() / *target;
    struct stat targetStat{};
    // A dead link is Broken, and so open to replacement by link(), only when its target reads like
    // an engine path. Other dead links belong to someone else and are InstalledOther.
    if (::stat(resolved.c_str(), &targetStat) != 0)
        return {looksLikeEngine(*target) ? Status::Broken : Status::InstalledOther, target};
    if (sameFile(resolved, m_env.engine))
        return {Status::Installed, target};
    return {Status::InstalledOther, target};
}

bool CommandLineLink::binDirOnSearchPath() const
{
    const fs::path bin = m_env.home / ".local/bin";
    std::stringstream parts(m_env.searchPath);
    std::string dir;
    while (std::getline(parts, dir, ':')) {
        // The comparison by name accepts an entry for a folder that does not exist yet; sameFile()
        // accepts other spellings, such as a trailing slash or a linked folder.
        if (!dir.empty() && (fs::path(dir) == bin || sameFile(dir, bin)))
            return true;
    }
    return false;
}

bool CommandLineLink::profileHasBlock() const
{
    const auto text = readWholeFile(profilePath());
    return text && MarkedBlock{kProfileBegin, kProfileEnd}.bodyIn(*text).has_value();
}

Json CommandLineLink::describe(const LinkState &state, const std::optional<std::string> &replacedFrom,
                               const std::optional<std::string> &profileState) const
{
    Json cli = Json::object();
    cli["status"] = statusText(static_cast<int>(state.status));
    cli["path"] = PathText::json(state.command.value_or(linkPath()).string());
    if (state.target)
        cli["target"] = PathText::json(*state.target);
    // A block in the profile counts as on the path although this process's own PATH may lack the
    // folder: shells that read the profile later will have it.
    cli["on_path"] = state.command || binDirOnSearchPath() || profileHasBlock();
    if (replacedFrom)
        cli["replaced_from"] = PathText::json(*replacedFrom);
    if (profileState)
        cli["profile"] = Json::object({{"path", PathText::json(profilePath().string())}, {"state", *profileState}});
    else if (profileHasBlock())
        cli["profile"] = Json::object({{"path", PathText::json(profilePath().string())}, {"state", "present"}});
    return cli;
}

Json CommandLineLink::check() const
{
    return describe(inspect(), std::nullopt, std::nullopt);
}

Json CommandLineLink::link(std::vector<ErrorEntry> &errors) const
{
    LinkState state = inspect();
    std::optional<std::string> replacedFrom;
    if (state.status == Status::NotInstalled || state.status == Status::Broken) {
        std::error_code ec;
        fs::create_directories(linkPath().parent_path(), ec);
        if (!replaceWithSymlink(linkPath(), m_env.engine)) {
            errors.push_back({"link_failed", "Couldn't create the link at " + linkPath().string() + "."});
            return describe(state, std::nullopt, std::nullopt);
        }
        // Set only once the new link is in place, so a failed attempt never claims a replacement.
        if (state.status == Status::Broken)
            replacedFrom = state.target;
        state = inspect();
    }
    // The profile matters only when our own link runs this engine and its folder is not yet
    // searched. InstalledOther, Conflict and Unknown also leave here, with nothing changed.
    if (state.status != Status::Installed || state.command || binDirOnSearchPath())
        return describe(state, replacedFrom, std::nullopt);

    // The shell does not search ~/.local/bin yet: add our one line to its profile.
    const MarkedBlock block{kProfileBegin, kProfileEnd};
    std::error_code ec;
    const fs::path profile = profilePath();
    // A profile that is there but cannot be read is left alone: our block alone would replace it.
    const auto read = readWholeFile(profile);
    // symlink_status() does not follow links, so a profile that is a dangling link also counts as
    // being there and is not overwritten.
    if (!read && fs::exists(fs::symlink_status(profile, ec))) {
        errors.push_back({"profile_failed", "Couldn't read " + profile.string() + "."});
        return describe(state, replacedFrom, std::nullopt);
    }
    const std::string text = read.value_or("");
    // appendTo() does not look for an existing block, so without this test each run would add
    // another one.
    if (block.bodyIn(text))
        return describe(state, replacedFrom, std::string("present"));
    fs::create_directories(profile.parent_path(), ec);
    if (ec || !writeFileAtomically(profile, block.appendTo(text, profileBody()))) {
        errors.push_back({"profile_failed", "Couldn't add sorvik to " + profilePath().string() + "."});
        return describe(state, replacedFrom, std::nullopt);
    }
    return describe(state, replacedFrom, std::string("added"));
}

Json CommandLineLink::unlink(std::vector<ErrorEntry> &errors) const
{
    const LinkState state = inspect();
    // InstalledOther is removed when its target reads like an engine, so the link of another Disk
    // Sorvik install goes too, although link() would not replace it.
    const bool ours = (state.status == Status::Installed && !state.command) || state.status == Status::Broken
                      || (state.status == Status::InstalledOther && state.target && looksLikeEngine(*state.target));
    if (ours && ::unlink(linkPath().c_str()) != 0)
        errors.push_back({"unlink_failed", "Couldn't remove the link at " + linkPath().string() + "."});

    std::optional<std::string> profileState;
    std::error_code ec;
    // The block is looked for whatever happened to the link, so a failed unlink or a foreign link
    // does not keep it in the profile. Without a complete block the file is not written.
    if (fs::exists(profilePath(), ec)) {
        const fs::path profile = profilePath();
        const auto text = readWholeFile(profile);
        const auto without = text ? MarkedBlock{kProfileBegin, kProfileEnd}.removeFrom(*text) : std::nullopt;
        if (without) {
            if (writeFileAtomically(profile, *without))
                profileState = "removed";
            else
                errors.push_back({"profile_failed", "Couldn't remove sorvik from " + profilePath().string() + "."});
        }
    }
    return describe(inspect(), std::nullopt, profileState);
}

} // namespace sorvik::engine
