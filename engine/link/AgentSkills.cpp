/*
 * Writes, checks and removes the texts that teach coding agents to use sorvik: a skill file for
 * each agent and, for some, a note inside an instructions file that may hold the user's own text.
 * No record of an install is kept; the state is worked out each time by comparing what is on disk
 * with the text this code would write now. Installing, removing and describing all start from that
 * state, so a skill file that isn't recognised as the engine's own is left alone. Errors are
 * collected for the caller, and work goes on with the next agent.
 */
#include "engine/link/AgentSkills.h"

#include "engine/core/FileUtil.h"
#include "engine/link/MarkedBlock.h"
#include "engine/core/PathText.h"

#include <unistd.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// The first line of every SKILL.md the engine writes after the front matter; how it knows the file is its own.
const char kSkillMarker[] = "<!-- written by sorvik; remove with: sorvik install --remove --agent ";

// These two lines are how the note is found again inside a file shared with the user. If they
// change, blocks already written under the old markers are no longer found.
const MarkedBlock kNoteBlock{"<!-- >>> sorvik >>> -->", "<!-- <<< sorvik <<< -->"};

bool isOurSkill(const std::string &text)
{
    // The marker stops before the agent's name, so a skill written for codex but found in claude's
    // folder still counts as ours; skillState calls it outdated and install rewrites it.
    return text.find(kSkillMarker) != std::string::npos;
}

} // namespace

// An empty instructions path, as for claude and cursor, means the agent has no note file, and the
// other methods test for it before touching one.
AgentSkills::AgentSkills(fs::path home)
{
    auto skillIn = [](const fs::path &dir) { return dir / "skills/sorvik/SKILL.md"; };
    m_agents = {
        {"claude", home / ".claude", skillIn(home / ".claude"), {}, false, false},
        {"codex", home / ".codex", skillIn(home / ".codex"), home / ".codex/AGENTS.md", true, false},
        {"gemini", home / ".gemini", skillIn(home / ".gemini"), home / ".gemini/GEMINI.md", true, false},
        {"cursor", home / ".cursor", skillIn(home / ".cursor"), {}, true, true},
    };
}

// The pointer leads into m_agents, so it is good only while this object lives and the list is
// unchanged.
const AgentSkills::Agent *AgentSkills::find(const std::string &name) const
{
    for (const auto &a : m_agents) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

const AgentSkills::Agent *AgentSkills::findOrReport(const std::string &name, std::vector<ErrorEntry> &errors) const
{
    const Agent *agent = find(name);
    if (!agent)
        errors.push_back({"unknown_agent", "sorvik doesn't know an agent called \"" + name + "\"."});
    return agent;
}

// The whole text is compared byte for byte in skillState, so any change of wording turns installed
// skills outdated until install runs again. The marker line is spelled out here a second time and
// must keep matching kSkillMarker, or older files would read as "other" and be neither updated nor
// removed.
std::string AgentSkills::skillText(const std::string &agentName)
{
    return std::string("---\n"
                       "name: sorvik\n"
                       "description: Measure and clean disk space on this computer with the sorvik command. "
                       "Use it when the user asks what fills the disk, where large, old or duplicate files are, "
                       "or what caches and build output can be removed.\n"
                       "---\n"
                       "<!-- written by sorvik; remove with: sorvik install --remove --agent ")
           + agentName + " -->\n\n"
           "# sorvik\n\n"
           "`sorvik` is the engine of Disk Sorvik. Add `--json` to any command for one JSON answer.\n\n"
           "- `sorvik scan --path DIR` (or `--scope drive`) measures a folder or the startup disk.\n"
           "- `sorvik ls PATH --limit 50 --path DIR` lists a scanned folder, largest first.\n"
           "- `sorvik large --min-size 100000000 --limit 50 --path DIR` finds large files.\n"
           "- `sorvik duplicates --min-size 1000000 --limit 0 --path DIR` finds duplicate files.\n"
           "- `sorvik findings --safety safe --limit 100 --path DIR` lists caches and build output that are "
           "safe to remove.\n\n"
           "Deleting always needs the user: `sorvik clean PATH...` asks the Disk Sorvik app (or the terminal) "
           "for approval and deletes only what the user ticks. Never pass `--yes` on the user's behalf.\n";
}

// Compared exactly with the body of the block on disk, final line break included, so a new wording
// makes installed notes outdated.
std::string AgentSkills::noteText()
{
    return "To measure or clean disk space, use the `sorvik` command (see `sorvik --help`); deletions ask the "
           "user for approval.\n";
}

std::string AgentSkills::skillState(const Agent &agent) const
{
    const auto text = readWholeFile(agent.skill);
    if (!text) {
        std::error_code ec;
        // A file that exists but can't be read is "unknown", which neither install nor remove acts
        // on.
        return fs::exists(agent.skill, ec) ? "unknown" : "missing";
    }
    if (*text == skillText(agent.name))
        return "current";
    return isOurSkill(*text) ? "outdated" : "other";
}

// Call this only for an agent with an instructions path. A file that can't be read gives "missing"
// just like one without the block, which is why install checks for an unreadable file itself.
std::string AgentSkills::instructionsState(const Agent &agent) const
{
    const auto text = readWholeFile(agent.instructions);
    if (!text)
        return "missing";
    const auto body = kNoteBlock.bodyIn(*text);
    if (!body)
        return "missing";
    return *body == noteText() ? "current" : "outdated";
}

Json AgentSkills::describe(const Agent &agent) const
{
    std::error_code ec;
    Json entry = Json::object();
    entry["name"] = agent.name;
    // The error code overload keeps a failed lookup from throwing; it reads as not present.
    entry["present"] = fs::is_directory(agent.home, ec);
    entry["skill"] = skillState(agent);
    Json paths = Json::array({PathText::json(agent.skill.string())});
    if (!agent.instructions.empty()) {
        entry["instructions"] = instructionsState(agent);
        paths.push_back(PathText::json(agent.instructions.string()));
    }
    entry["may_not_load"] = agent.mayNotLoad;
    if (agent.wantsCopiedNote)
        entry["copy_text"] = noteText();
    entry["paths"] = std::move(paths);
    return entry;
}

Json AgentSkills::describeAll() const
{
    Json all = Json::array();
    for (const auto &a : m_agents)
        all.push_back(describe(a));
    return all;
}

// Repeating an install, or a name in the list, changes nothing: the skill is then "current" and
// the updated instructions equal what was read. A skill that fails to be written doesn't stop the
// note.
void AgentSkills::install(const std::vector<std::string> &names, std::vector<ErrorEntry> &errors) const
{
    for (const auto &name : names) {
        const Agent *agent = findOrReport(name, errors);
        if (!agent)
            continue;
        const std::string state = skillState(*agent);
        if (state == "missing" || state == "outdated") {
            std::error_code ec;
            fs::create_directories(agent->skill.parent_path(), ec);
            if (ec || !writeFileAtomically(agent->skill, skillText(agent->name)))
                errors.push_back({"write_failed", "Couldn't write " + agent->skill.string() + "."});
        }
        if (agent->instructions.empty())
            continue;
        // Instructions that are there but cannot be read are left alone: our note alone would replace them.
        const auto read = readWholeFile(agent->instructions);
        std::error_code present;
        // symlink_status looks at the link itself, so a link whose target is gone counts as there
        // and isn't replaced by a new file.
        if (!read && fs::exists(fs::symlink_status(agent->instructions, present))) {
            errors.push_back({"write_failed", "Couldn't read " + agent->instructions.string() + "."});
            continue;
        }
        const std::string current = read.value_or("");
        std::string updated = current;
        // An outdated block is cut out first, so the check below finds none and appends the new
        // one; a current block is left in place, and a missing one is simply appended.
        if (auto without = kNoteBlock.removeFrom(current); without && instructionsState(*agent) == "outdated")
            updated = *without;
        if (!kNoteBlock.bodyIn(updated))
            updated = kNoteBlock.appendTo(updated, noteText());
        std::error_code ec;
        fs::create_directories(agent->instructions.parent_path(), ec);
        // A folder that couldn't be made matters only when there is something to write.
        if (updated != current && (ec || !writeFileAtomically(agent->instructions, updated)))
            errors.push_back({"write_failed", "Couldn't write " + agent->instructions.string() + "."});
    }
}

void AgentSkills::remove(const std::vector<std::string> &names, std::vector<ErrorEntry> &errors) const
{
    for (const auto &name : names) {
        const Agent *agent = findOrReport(name, errors);
        if (!agent)
            continue;
        const std::string state = skillState(*agent);
        // A skill in state "other" or "unknown" stays on disk, and no error is reported for it.
        if (state == "current" || state == "outdated") {
            if (::unlink(agent->skill.c_str()) != 0)
                errors.push_back({"remove_failed", "Couldn't remove " + agent->skill.string() + "."});
            ::rmdir(agent->skill.parent_path().c_str()); // only when empty
        }
        if (agent->instructions.empty())
            continue;
        const auto text = readWholeFile(agent->instructions);
        // Only the marked block is taken out and the rest of the file is written back; without a
        // block to remove, the file isn't rewritten.
        const auto without = text ? kNoteBlock.removeFrom(*text) : std::nullopt;
        if (without && !writeFileAtomically(agent->instructions, *without))
            errors.push_back({"write_failed", "Couldn't write " + agent->instructions.string() + "."});
    }
}

} // namespace sorvik::engine
