/*
 * Works out whom to name as the origin of a command. The sampled ancestors first become a chain in
 * which some processes carry an application, and that chain is then walked from the nearest
 * process outwards. A known agent or host ends the walk at once, while an ordinary application is
 * only remembered, so an agent further up still wins over it.
 */
#include "shared/approvals/Requester.h"

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

struct Known
{
    std::string name;
    std::optional<std::string> agent;
};

// Keys must be lower case, because agentNamed lowers the candidate before looking it up. An entry
// without a family key still ends the walk and gives its display name.
const std::map<std::string, Known, std::less<>> &knownAgents()
{
    static const std::map<std::string, Known, std::less<>> kAgents {
        { "claude", { "Claude Code", "claude" } },
        { "codex", { "Codex", "codex" } },
        { "cursor-agent", { "Cursor", "cursor" } },
        { "gemini", { "Gemini CLI", "gemini" } },
        { "gemini-cli", { "Gemini CLI", "gemini" } },
        { "copilot", { "Copilot CLI", "copilot" } },
        { "kiro-cli", { "Kiro", "kiro" } },
        { "cline", { "Cline", "cline" } },
        { "grok", { "Grok", "grok" } },
        { "opencode", { "OpenCode", std::nullopt } },
        { "goose", { "Goose", std::nullopt } },
        { "amp", { "Amp", std::nullopt } },
        { "aider", { "Aider", std::nullopt } },
        { "droid", { "Droid", std::nullopt } },
        { "qwen", { "Qwen Code", std::nullopt } },
        { "crush", { "Crush", std::nullopt } },
    };
    return kAgents;
}

// Applications that host agents, matched on the application's name exactly.
const std::map<std::string, std::optional<std::string>, std::less<>> &knownHosts()
{
    static const std::map<std::string, std::optional<std::string>, std::less<>> kHosts {
        { "Claude", "claude" },     { "Codex", "codex" }, { "ChatGPT", std::nullopt }, { "Cursor", "cursor" },
        { "Windsurf", "windsurf" }, { "Kiro", "kiro" },   { "Warp", "warp" },          { "Antigravity", std::nullopt },
        { "Zed", std::nullopt },
    };
    return kHosts;
}

std::string shortName(const std::string &appName)
{
    static const std::map<std::string, std::string, std::less<>> kShort { { "iTerm", "iTerm2" },
                                                                          { "Visual Studio Code", "VS Code" } };
    auto found = kShort.find(appName);
    return found == kShort.end() ? appName : found->second;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// On a match fills out and returns its address; otherwise returns null and leaves out as it was.
const Requester *agentNamed(std::string_view candidate, Requester &out)
{
    const auto &agents = knownAgents();
    auto found = agents.find(lower(candidate));
    if (found == agents.end())
        return nullptr;
    out = Requester { found->second.name, found->second.agent, std::nullopt };
    return &out;
}

} // namespace

const Requester Requester::unknown { "A command", std::nullopt, std::nullopt };

// Wraps the path and name in a sample so that the naming rule itself stays in ProcessGroups.
std::string Requester::toolName(const Process &process)
{
    ProcessSample sample;
    sample.path = process.path;
    sample.name = process.name;
    return ProcessGroups::toolName(sample);
}

std::string Requester::scriptToolName(std::string_view script)
{
    return ProcessGroups::scriptToolName(std::string(script));
}

std::vector<Requester::Process> Requester::chain(const std::vector<ProcessSample> &ancestry,
                                                 const ProcessGroups::AppNames &names)
{
    std::vector<Process> out;
    out.reserve(ancestry.size());
    for (std::size_t i = 0; i < ancestry.size(); ++i) {
        const ProcessSample &sample = ancestry[i];
        // The next entry counts as the parent only if its pid matches. With a parentPID of 40
        // followed by pid 12 there is a gap, and ownApp gets no parent; the last entry has none
        // either.
        const bool parentKnown = i + 1 < ancestry.size() && ancestry[i + 1].pid == sample.parentPID;
        Process process { sample.path, sample.name, sample.script, std::nullopt, std::nullopt };
        if (auto app = ProcessGroups::ownApp(sample, parentKnown ? &ancestry[i + 1] : nullptr, names)) {
            process.appName = app->name;
            process.appPath = app->bundlePath;
        }
        out.push_back(std::move(process));
    }
    return out;
}

Requester Requester::of(const std::vector<Process> &chain)
{
    std::optional<Requester> application;
    for (const Process &process : chain) {
        std::string candidate;
        // A script is judged before the application, so a process with both is matched by its
        // script alone and its application is not considered.
        if (process.script) {
            candidate = scriptToolName(*process.script);
        } else if (process.appName) {
            const std::optional<std::string> path = process.appPath;
            const auto &hosts = knownHosts();
            if (auto host = hosts.find(*process.appName); host != hosts.end())
                return Requester { host->first, host->second, path };
            // Only the first application is kept, which is the nearest one. The walk then goes on
            // without trying its name against the agents.
            if (!application)
                application = Requester { shortName(*process.appName), std::nullopt, path };
            continue;
        } else {
            candidate = toolName(process);
        }
        Requester agent;
        if (agentNamed(candidate, agent))
            return agent;
    }
    // For a shell, then iTerm, then a script named codex, the loop has already returned Codex;
    // without that script the result here is iTerm2.
    return application.value_or(unknown);
}

} // namespace sorvik
