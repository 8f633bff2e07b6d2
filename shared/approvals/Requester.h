#pragma once
// Who asked the engine to act, named from the chain of processes above it: a known AI coding agent,
// an application that hosts agents, the nearest other application (a terminal, an editor), or
// "A command".

#include "shared/activity/ProcessGroups.h"
#include "shared/activity/ProcessSample.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct Requester
{
    std::string name;
    std::optional<std::string> agent; // lower-case family key of a known agent or agent host
    // The desktop entry of the application that asked ("org.gnome.Terminal.desktop"), when one did.
    std::optional<std::string> bundlePath;

    // One process of the chain, nearest first, as the process sampler describes it.
    struct Process
    {
        std::string path; // executable path; empty when unreadable
        std::string name; // short process name
        std::optional<std::string> script; // the script or module an interpreter runs
        // The desktop application the process stands for (from its app scope or installation): its
        // name and its desktop entry.
        std::optional<std::string> appName;
        std::optional<std::string> appPath;
    };

    static const Requester unknown;

    // The chain Requester names from the ancestors of the asking process (parent first): each with the
    // app it stands for when it is that app's own top process, so a command run in a terminal's scope
    // is named after itself rather than after the terminal. names gives an app key's display name.
    static std::vector<Process> chain(const std::vector<ProcessSample> &ancestry,
                                      const ProcessGroups::AppNames &names = {});

    // The nearest known agent or agent host wins; otherwise the nearest application; otherwise
    // "A command".
    static Requester of(const std::vector<Process> &chain);

    // The name a process goes by in the tables: its executable's name, or for a versioned install
    // (…/claude/versions/2.0.14) the folder above the versions. The activity views' rule.
    static std::string toolName(const Process &process);
    // The name a script goes by: its file name without a script extension, or for an entry file
    // (index.js, main.py, cli.js) the package folder above the build folders. The activity views' rule.
    static std::string scriptToolName(std::string_view script);

    bool operator==(const Requester &) const = default;
};

} // namespace sorvik
