/*
 * Groups agent rows that share a skill file and answers what the page asks about each group.
 * Questions about the skill go through skillIs, which reads the first row; questions about agents
 * go through presentWhere, which leaves out agents that are not present. The answers are worked
 * out from the rows on each call, and nothing is cached.
 */
#include "SorvikKit/devdata/SkillGroup.h"

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

bool skillIs(const SkillGroup &group, std::initializer_list<InstallState> states)
{
    // The first row speaks for the group, since groups() puts rows with the same skill path
    // together. With no rows or no skill state the answer is no, whichever states are asked for.
    if (group.agents.empty() || !group.agents.front().skill)
        return false;
    return std::find(states.begin(), states.end(), *group.agents.front().skill) != states.end();
}

template<typename Keep> std::vector<AgentRow> presentWhere(const SkillGroup &group, Keep keep)
{
    std::vector<AgentRow> kept;
    for (const AgentRow &agent : group.agents) {
        if (agent.present && keep(agent))
            kept.push_back(agent);
    }
    return kept;
}

} // namespace

std::string SkillGroup::id() const
{
    if (skillPath)
        return *skillPath;
    std::string names;
    // Without a skill path the names are joined by spaces: "a" and "b" give "a b".
    for (const AgentRow &agent : agents)
        names += (names.empty() ? "" : " ") + agent.name;
    return names;
}

std::vector<AgentRow> SkillGroup::presentAgents() const
{
    return presentWhere(*this, [](const AgentRow &) { return true; });
}

bool SkillGroup::isInstalled() const
{
    return skillIs(*this, { InstallState::current, InstallState::outdated });
}

bool SkillGroup::isForeign() const
{
    return skillIs(*this, { InstallState::other });
}

bool SkillGroup::needsUpdate() const
{
    if (skillIs(*this, { InstallState::outdated }))
        return true;
    // An outdated skill needs an update even with no agent present. A current one does only if a
    // present agent's instructions are missing or outdated; a missing or foreign skill does not.
    if (!skillIs(*this, { InstallState::current }))
        return false;
    return !presentWhere(*this, [](const AgentRow &agent) {
                return agent.instructions == InstallState::missing || agent.instructions == InstallState::outdated;
            }).empty();
}

bool SkillGroup::isShown() const
{
    // A group whose agents are all absent still shows while a skill file is there, foreign ones
    // included; a missing skill alone does not show it.
    return !presentAgents().empty() ||
        skillIs(*this, { InstallState::current, InstallState::outdated, InstallState::other });
}

std::vector<AgentRow> SkillGroup::noteAgents() const
{
    return presentWhere(*this, [](const AgentRow &agent) { return agent.notePath.has_value(); });
}

std::vector<AgentRow> SkillGroup::mayNotLoadAgents() const
{
    return presentWhere(*this, [](const AgentRow &agent) { return agent.mayNotLoad; });
}

std::optional<AgentRow> SkillGroup::pasteAgent() const
{
    const auto pasting = presentWhere(*this, [](const AgentRow &agent) { return agent.copyText.has_value(); });
    if (pasting.empty())
        return std::nullopt;
    // The first in row order when several present agents have text to copy.
    return pasting.front();
}

std::vector<SkillGroup> SkillGroup::groups(const std::vector<AgentRow> &agents)
{
    std::vector<SkillGroup> groups;
    std::map<std::string, std::size_t> index;
    for (const AgentRow &agent : agents) {
        // Rows a and c with path p, and b without a path, become two groups, [a, c] and [b], in
        // order of first appearance. An agent without a path is keyed by name, so it does not join
        // the others that lack one.
        const std::string key = agent.skillPath.value_or(agent.name);
        auto [at, added] = index.try_emplace(key, groups.size());
        if (added)
            groups.push_back({ agent.skillPath, {} });
        groups[at->second].agents.push_back(agent);
    }
    return groups;
}

} // namespace sorvik
