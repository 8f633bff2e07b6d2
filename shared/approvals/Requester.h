#pragma once
// Who asked the engine to act, named from the chain of processes above it: a known AI coding agent,
// an application that hosts agents, the nearest other application (a terminal, an editor), or
// "A command".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct Requester
{
    std::string name;
    std::optional<std::string> agent; // lower-case family key of a known agent or agent host
    std::optional<std::string> bundlePath; // where the requesting application is installed

    // One process of the chain, nearest first, as the process sampler describes it.
    struct Process
    {
        std::string path; // executable path; empty when unreadable
        std::string name; // short process name
        std::optional<std::string> script; // the script or module an interpreter runs
        // The desktop application the process belongs to (from its desktop entry or app scope):
        // the application's name and where it is installed.
        std::optional<std::string> appName;
        std::optional<std::string> appPath;
    };

    static const Requester unknown;

    // The nearest known agent or agent host wins; otherwise the nearest application; otherwise
    // "A command".
    static Requester of(const std::vector<Process> &chain);

    // The name a process goes by in the tables: its executable's name, or for a versioned install
    // (…/claude/versions/2.0.14) the folder above the versions.
    static std::string toolName(const Process &process);
    // The name a script goes by: its file name without a script extension, or for an entry file
    // (index.js, main.py, cli.js) the package folder above the build folders.
    static std::string scriptToolName(std::string_view script);

    bool operator==(const Requester &) const = default;
};

} // namespace sorvik
