#pragma once
// A process's argument vector and, for a script interpreter (node, python, ruby, java, bun, deno),
// the script, module or tool it runs: what the activity views name a busy interpreter after.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ProcessArguments
{
    // From <proc>/<pid>/cmdline; none when it cannot be read or is empty (a kernel thread, a zombie).
    static std::optional<std::vector<std::string>> arguments(std::int32_t pid,
                                                             const std::filesystem::path &procRoot = "/proc");
    // The arguments of a cmdline buffer: NUL-terminated strings, the last one possibly unterminated
    // (a process that rewrote its own title).
    static std::optional<std::vector<std::string>> parse(std::string_view cmdline);

    static bool isInterpreter(std::string_view executableName);
    static std::optional<std::string> scriptName(const std::vector<std::string> &arguments);
};

} // namespace sorvik
