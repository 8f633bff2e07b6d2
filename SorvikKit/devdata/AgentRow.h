#pragma once
// One AI coding agent as the CLI and Agents page shows it: whether it is installed, the state of the
// engine's skill file and of the note in the agent's own instructions, and where both live.

#include "SorvikKit/records/InstallResponse.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct AgentRow
{
    std::string name; // the engine's identifier, such as "claude"
    bool present = false;
    std::optional<InstallState> skill;
    std::optional<InstallState> instructions;
    bool mayNotLoad = false;
    std::optional<std::string> copyText; // a note the user pastes into the agent's settings
    std::optional<std::string> skillPath;
    std::optional<std::string> notePath;

    static AgentRow from(const AgentInfo &info);

    std::string displayName() const { return displayName(name); }
    // The known agents' names; another identifier in capitals ("aider" reads "Aider").
    static std::string displayName(std::string_view identifier);

    bool operator==(const AgentRow &) const = default;
};

} // namespace sorvik
