#pragma once
// Puts the engine on the user's command path: a symbolic link ~/.local/bin/sorvik to this engine and,
// when the shell does not search ~/.local/bin, one marked block in the shell's profile. It changes only
// what it wrote itself: a foreign file at the link's place, or a link to something else, is left alone.
// Where a `sorvik` on the command path already runs this engine (the package's /usr/bin/sorvik), there
// is nothing to link: the answer names that command.

#include "engine/core/Answer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sorvik::engine {

class CommandLineLink
{
public:
    struct Environment
    {
        std::filesystem::path home;
        std::filesystem::path configHome; // $XDG_CONFIG_HOME or ~/.config
        std::string shell;                 // $SHELL
        std::string searchPath;            // $PATH
        std::string zdotdir;               // $ZDOTDIR
        std::filesystem::path engine;      // the engine the link should point to (absolute)
    };

    explicit CommandLineLink(Environment env);

    // The `cli` object of the install answer, as things are now (changes nothing).
    Json check() const;
    // Links this engine and sets up the profile when needed; the `cli` object afterwards.
    Json link(std::vector<ErrorEntry> &errors) const;
    // Removes the link (when it is ours to remove) and the profile block; the `cli` object afterwards.
    Json unlink(std::vector<ErrorEntry> &errors) const;

    std::filesystem::path linkPath() const;
    std::filesystem::path profilePath() const;

    // True when a cli object names a command that was there already, not the link this class makes.
    bool namesOtherCommand(const Json &cli) const;

    static const char *const kProfileBegin;
    static const char *const kProfileEnd;

private:
    enum class Status { NotInstalled, Installed, InstalledOther, Broken, Conflict, Unknown };
    struct LinkState
    {
        Status status = Status::Unknown;
        std::optional<std::string> target; // what the link points to, as written in the link
        std::optional<std::filesystem::path> command; // a command on the path that runs this engine
    };

    LinkState inspect() const;
    // The first `sorvik` on the command path that is this engine, if any.
    std::optional<std::filesystem::path> commandOnSearchPath() const;
    bool binDirOnSearchPath() const;
    bool profileHasBlock() const;
    std::string profileBody() const;
    // True when target names a Disk Sorvik engine (this one or another install).
    static bool looksLikeEngine(const std::string &target);
    Json describe(const LinkState &state, const std::optional<std::string> &replacedFrom,
                  const std::optional<std::string> &profileState) const;

    Environment m_env;
};

} // namespace sorvik::engine
