/*
 * Splits a process's cmdline file into repaired UTF-8 strings and finds in them the script, module
 * or tool that an interpreter was told to run. The disk sampler asks isInterpreter about the
 * executable and the short name first, and only then hands the result of arguments() to
 * scriptName, which does not check again that the program is an interpreter. Nothing is kept
 * between calls.
 */
#include "system/ProcessArguments.h"

#include "shared/text/PathText.h"
#include "system/ProcDirectory.h"
#include "system/Utf8Text.h"

#include <algorithm>
#include <array>

namespace sorvik {
namespace {

constexpr std::array<std::string_view, 7> kInterpreters = {
    "node", "python", "python3", "ruby", "java", "bun", "deno"
};
constexpr std::array<std::string_view, 4> kRunnerCommands = { "run", "x", "test", "exec" };
constexpr std::array<std::string_view, 5> kInlineCode = { "-e", "-c", "--eval", "-p", "--print" };
constexpr std::array<std::string_view, 7> kOptionsWithValue = { "-r",  "--require",  "--import",    "--loader",
                                                                "-cp", "-classpath", "--class-path" };

template<std::size_t N> bool isOneOf(const std::array<std::string_view, N> &set, std::string_view value)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

} // namespace

std::optional<std::vector<std::string>> ProcessArguments::arguments(std::int32_t pid,
                                                                    const std::filesystem::path &procRoot)
{
    const ProcDirectory proc(procRoot);
    const auto bytes = proc.readAll(std::to_string(pid) + "/cmdline");
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<std::vector<std::string>> ProcessArguments::parse(std::string_view cmdline)
{
    if (cmdline.empty())
        return std::nullopt;
    std::vector<std::string> out;
    std::size_t position = 0;
    while (position < cmdline.size()) {
        // An unterminated last string makes find return npos, which min turns into the end of the
        // buffer. Two NULs in a row yield an empty argument, so later arguments keep their
        // positions.
        const std::size_t end = std::min(cmdline.find('\0', position), cmdline.size());
        out.push_back(Utf8Text::repaired(cmdline.substr(position, end - position)));
        position = end + 1;
    }
    return out;
}

bool ProcessArguments::isInterpreter(std::string_view executableName)
{
    const std::string name = lowered(executableName);
    if (isOneOf(kInterpreters, name))
        return true;
    // Only digits may follow: "python3.11" passes, while "python3." and "python3.11-config" do
    // not.
    constexpr std::string_view versioned = "python3.";
    if (!name.starts_with(versioned) || name.size() == versioned.size())
        return false;
    return std::all_of(name.begin() + versioned.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> ProcessArguments::scriptName(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return std::nullopt;
    const std::string executable = lowered(PathText::lastComponent(arguments.front()));
    auto it = arguments.begin() + 1;
    // The subcommand counts only directly after the program's name, so "deno run app.ts" gives
    // app.ts.
    if ((executable == "bun" || executable == "deno") && it != arguments.end() && isOneOf(kRunnerCommands, *it))
        ++it;
    while (it != arguments.end()) {
        const std::string &argument = *it;
        // The next argument is taken whatever it looks like: "python3 -m http.server" gives
        // http.server.
        if (argument == "-m" || argument == "-jar")
            return it + 1 == arguments.end() ? std::nullopt : std::optional<std::string>(*(it + 1));
        // The program text is on the command line itself, so there is no file to name.
        if (isOneOf(kInlineCode, argument))
            return std::nullopt;
        if (isOneOf(kOptionsWithValue, argument)) {
            // Steps by one when the value is missing, so the iterator never passes the end.
            it += it + 1 == arguments.end() ? 1 : 2;
            continue;
        }
        if (!argument.starts_with("-"))
            return argument;
        ++it;
    }
    return std::nullopt;
}

} // namespace sorvik
