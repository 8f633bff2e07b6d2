/*
 * Gives commands their view of the process: arguments, environment, standard folders and progress
 * reports. fromProcess() copies the environment once, and later lookups read that copy rather than
 * the live one. Argument lookups share one rule: options end at the first "--", and what follows
 * is an operand. Nothing is cached, so each lookup scans the arguments again.
 */
#include "engine/core/CommandContext.h"

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ.
extern char **environ;

namespace sorvik::engine {
namespace fs = std::filesystem;

void CommandContext::progress(const std::string &phase, Json counters) const
{
    if (!progressSink)
        return;
    Json line = Json::object();
    line["event"] = "progress";
    line["phase"] = phase;
    line["elapsed_ms"] = elapsedMs();
    if (counters.is_object()) {
        // Counters are merged last, so one named "event", "phase" or "elapsed_ms" would replace
        // the value set above.
        for (auto it = counters.begin(); it != counters.end(); ++it)
            line[it.key()] = it.value();
    }
    progressSink(line);
}

std::uint64_t CommandContext::elapsedMs() const
{
    // The steady clock does not jump when the system time is changed.
    const auto elapsed = std::chrono::steady_clock::now() - startedAt;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// A variable set to an empty string counts as not set, so callers fall back to their defaults in
// both cases.
std::optional<std::string> CommandContext::env(const std::string &name) const
{
    const auto it = environment.find(name);
    if (it == environment.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

fs::path CommandContext::home() const
{
    if (auto h = env("HOME"))
        return *h;
    // Without HOME the password database is asked for the real user's folder; "/" is the last
    // resort, so the result is never empty.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

fs::path CommandContext::xdgDataHome() const
{
    // A relative value is ignored: XDG_DATA_HOME=share gives the default under the home folder,
    // not a folder that depends on where the program was started.
    if (auto v = env("XDG_DATA_HOME"); v && fs::path(*v).is_absolute())
        return *v;
    return home() / ".local/share";
}

fs::path CommandContext::xdgConfigHome() const
{
    if (auto v = env("XDG_CONFIG_HOME"); v && fs::path(*v).is_absolute())
        return *v;
    return home() / ".config";
}

fs::path CommandContext::xdgCacheHome() const
{
    if (auto v = env("XDG_CACHE_HOME"); v && fs::path(*v).is_absolute())
        return *v;
    return home() / ".cache";
}

fs::path CommandContext::dataDir() const
{
    // Unlike the XDG folders, this override is taken as given, even when it is relative.
    if (auto v = env("SORVIK_DATA_DIR"))
        return *v;
    return xdgDataHome() / "sorvik";
}

namespace {

// Index of the "--" that ends options, or args.size().
std::size_t endOfOptions(const std::vector<std::string> &args)
{
    const auto it = std::find(args.begin(), args.end(), "--");
    return static_cast<std::size_t>(it - args.begin());
}

} // namespace

// Searches only before the "--": in "-- --yes" the second word is a file name and sets no flag.
bool CommandContext::hasFlag(const std::string &flag) const
{
    const std::size_t end = endOfOptions(args);
    return std::find(args.begin(), args.begin() + static_cast<long>(end), flag) != args.begin() + static_cast<long>(end);
}

std::optional<std::string> CommandContext::option(const std::string &name) const
{
    auto all = options(name);
    if (all.empty())
        return std::nullopt;
    // When an option is repeated, the last one wins.
    return all.back();
}

std::vector<std::string> CommandContext::options(const std::string &name) const
{
    std::vector<std::string> values;
    const std::size_t end = endOfOptions(args);
    for (std::size_t i = 0; i < end; ++i) {
        // The next argument is taken as the value even if it starts with "--", and is then skipped
        // so it is not read as an option itself. A name standing last, or just before the "--",
        // has no value and adds nothing.
        if (args[i] == name && i + 1 < end) {
            values.push_back(args[i + 1]);
            ++i;
        } else if (args[i].size() > name.size() + 1 && args[i].compare(0, name.size(), name) == 0
                   && args[i][name.size()] == '=') {
            values.push_back(args[i].substr(name.size() + 1));
        }
    }
    return values;
}

// valueOptions names the options whose value is a separate argument. For "--path /a b" the result
// is "b" when --path is in that list, and "/a" and "b" when it is not. Words with a single dash
// count as operands.
std::vector<std::string> CommandContext::operands(const std::vector<std::string> &valueOptions) const
{
    std::vector<std::string> result;
    const std::size_t end = endOfOptions(args);
    for (std::size_t i = 0; i < end; ++i) {
        const std::string &a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (a.find('=') == std::string::npos
                && std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end())
                ++i; // skip the option's value
            continue;
        }
        result.push_back(a);
    }
    // Without a "--", end equals args.size() and this loop does not run. After one, each word is
    // taken as it is, dashes included.
    for (std::size_t i = end + 1; i < args.size(); ++i)
        result.push_back(args[i]);
    return result;
}

std::optional<std::uint64_t> CommandContext::parseCount(std::string_view text)
{
    // Digits only: signs, spaces and fractions are refused, not trimmed.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. At
        // 1844674407370955161 a further 5 gives exactly UINT64_MAX and passes; a further 6 lowers
        // the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// An absent option gives the fallback, a malformed one gives nullopt, so the caller can tell a bad
// number from a missing one.
std::optional<std::uint64_t> CommandContext::countOption(const std::string &name, std::uint64_t fallback) const
{
    const auto text = option(name);
    return text ? parseCount(*text) : std::optional<std::uint64_t>(fallback);
}

CommandContext CommandContext::fromProcess(std::vector<std::string> args)
{
    CommandContext ctx;
    ctx.args = std::move(args);
    for (char **e = environ; e && *e; ++e) {
        std::string entry(*e);
        // Splits at the first "=", since a value may contain more of them. Entries without one are
        // dropped.
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            ctx.environment.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return ctx;
}

// The copy keeps arguments, environment and start time but loses its ties to the caller: with no
// sink, progress() on it returns at once, and it no longer points at the caller's cancel flag.
CommandContext CommandContext::detached() const
{
    CommandContext copy = *this;
    copy.cancelFlag = nullptr;
    copy.progressSink = {};
    copy.confirm = {};
    copy.onCancelCheck = {};
    return copy;
}

} // namespace sorvik::engine
