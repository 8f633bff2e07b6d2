#pragma once
// Everything a running command may use: its arguments, where to report progress, whether it was
// cancelled, and the folders and environment it works in (injected so tests run on fixture trees).

#include "engine/core/Answer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

class CommandContext
{
public:
    // Arguments after the command name, as given.
    std::vector<std::string> args;
    // True when a person runs the engine in a terminal without --json (human output, may ask questions).
    bool interactive = false;
    // True when the answer is printed for a person (no --json): only then is its text worth building.
    bool humanOutput = false;
    // Columns of the terminal the human text is shown on; 0 when lines need not be cut (not a terminal).
    std::size_t terminalWidth = 0;
    // Progress lines go here (the runner adds the id); empty when the caller did not ask for --progress.
    std::function<void(const Json &)> progressSink;
    // True when the app sent the request over `serve`: the app has already asked the user, so its
    // deletions need no further approval. Terminal and agent runs without --yes ask first.
    bool fromApp = false;
    // Asks the person at the terminal a yes-or-no question; empty when there is no terminal to ask.
    // The answer is none when the question could not be put or was not answered.
    std::function<std::optional<bool>(const std::string &question)> confirm;
    // Set by a cancel line; commands check it between chunks of work.
    const std::atomic<bool> *cancelFlag = nullptr;
    // The process environment as the command should see it (HOME, XDG_*, SORVIK_DATA_DIR, ...).
    std::map<std::string, std::string> environment;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();

    // Tests: called at every look at the cancel flag (from any of the command's threads), to act in the
    // middle of a command's work.
    std::function<void()> onCancelCheck;

    bool cancelled() const
    {
        if (onCancelCheck)
            onCancelCheck();
        return cancelFlag && cancelFlag->load(std::memory_order_relaxed);
    }
    bool wantsProgress() const { return static_cast<bool>(progressSink); }

    // Sends one progress line: {"event":"progress","phase":...,"elapsed_ms":...} plus the counters given.
    void progress(const std::string &phase, Json counters = Json::object()) const;
    std::uint64_t elapsedMs() const;

    // Environment lookups; empty values count as unset.
    std::optional<std::string> env(const std::string &name) const;
    std::filesystem::path home() const;
    // SORVIK_DATA_DIR, else $XDG_DATA_HOME/sorvik, else ~/.local/share/sorvik (not created here).
    std::filesystem::path dataDir() const;
    std::filesystem::path xdgDataHome() const;
    std::filesystem::path xdgConfigHome() const;
    std::filesystem::path xdgCacheHome() const;

    // Argument helpers. Options start with "--"; "--" ends options and everything after it is an operand.
    bool hasFlag(const std::string &flag) const;
    std::optional<std::string> option(const std::string &name) const;
    std::vector<std::string> options(const std::string &name) const; // every value of a repeated option
    // Operands: arguments that are not options or option values. valueOptions names the options that take a value.
    std::vector<std::string> operands(const std::vector<std::string> &valueOptions) const;
    // The same with the value options of the running command.
    std::vector<std::string> operands() const { return operands(valueOptions); }
    // The options that take a value, as the command table lists them for the running command.
    std::vector<std::string> valueOptions;

    // A count given as an argument: decimal digits only, at most UINT64_MAX; none otherwise.
    static std::optional<std::uint64_t> parseCount(std::string_view text);
    // The count given with an option, fallback when it is absent; none when it is given but not a count.
    std::optional<std::uint64_t> countOption(const std::string &name, std::uint64_t fallback) const;

    // Builds a context from the real process environment.
    static CommandContext fromProcess(std::vector<std::string> args);
    // A copy for work that runs after the command returned (writing its answer as it goes out): it
    // neither sees the cancel flag nor sends progress nor asks questions, which may be gone by then.
    CommandContext detached() const;
};

} // namespace sorvik::engine
