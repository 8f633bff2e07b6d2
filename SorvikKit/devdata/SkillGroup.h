#pragma once
// The agents that share one skill file: the CLI and Agents page shows one row and one switch for them.
// The group's state is its first agent's (they read the same file).

#include "SorvikKit/devdata/AgentRow.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct SkillGroup
{
    std::optional<std::string> skillPath;
    std::vector<AgentRow> agents; // in the engine's order

    // The shared skill file, or the agents' names when there is none.
    std::string id() const;

    std::vector<AgentRow> presentAgents() const;
    bool isInstalled() const;
    // A skill file this app did not write.
    bool isForeign() const;
    bool needsUpdate() const;
    bool isShown() const;
    std::vector<AgentRow> noteAgents() const;
    std::vector<AgentRow> mayNotLoadAgents() const;
    std::optional<AgentRow> pasteAgent() const;

    // Agents keyed by skill file (or name), each group where its key first appears.
    static std::vector<SkillGroup> groups(const std::vector<AgentRow> &agents);

    bool operator==(const SkillGroup &) const = default;
};

} // namespace sorvik
