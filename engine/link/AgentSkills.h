#pragma once
// The engine's skill for AI coding agents: a SKILL.md per known agent, and for agents that read a
// global instructions file, one marked note in it. Files the engine did not write are never changed.

#include "engine/core/Answer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::engine {

class AgentSkills
{
public:
    struct Agent
    {
        std::string name;                  // the id passed with --agent
        std::filesystem::path home;        // its folder under the user's home; present when it exists
        std::filesystem::path skill;       // where its SKILL.md goes
        std::filesystem::path instructions; // its global instructions file, empty when it has none
        bool mayNotLoad = false;
        bool wantsCopiedNote = false;      // keeps its rules in its own settings: the user pastes the note
    };

    explicit AgentSkills(std::filesystem::path home);

    const std::vector<Agent> &agents() const { return m_agents; }
    const Agent *find(const std::string &name) const;

    // One entry per known agent, as things are now.
    Json describeAll() const;
    // Installs or removes the skill (and note) of the named agents; unknown names become errors.
    void install(const std::vector<std::string> &names, std::vector<ErrorEntry> &errors) const;
    void remove(const std::vector<std::string> &names, std::vector<ErrorEntry> &errors) const;

    // The SKILL.md the engine writes for the named agent.
    static std::string skillText(const std::string &agentName);
    static std::string noteText();

private:
    // The named agent; none (with an error entry added) when the engine does not know it.
    const Agent *findOrReport(const std::string &name, std::vector<ErrorEntry> &errors) const;
    std::string skillState(const Agent &agent) const;
    std::string instructionsState(const Agent &agent) const;
    Json describe(const Agent &agent) const;

    std::vector<Agent> m_agents;
};

} // namespace sorvik::engine
