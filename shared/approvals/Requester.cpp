#include "shared/approvals/Requester.h"

#include "shared/text/PathText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>
#include <set>

namespace sorvik {
namespace {

struct Known
{
    std::string name;
    std::optional<std::string> agent;
};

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
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view withoutTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string_view withoutLastComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Digits (of any script), "." and "-" only, and not empty: 2.0.14, 20-1.
bool isVersionLike(std::string_view text)
{
    if (text.empty())
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c == '.' || c == '-')
            continue;
        if (c < 0 || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
    }
    return true;
}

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

std::string Requester::toolName(const Process &process)
{
    static const std::set<std::string, std::less<>> kInnerFolders { "versions", "bin",      "libexec",
                                                                    "current",  "contents", "macos" };
    if (process.path.empty())
        return process.name;
    const std::string_view name = PathText::lastComponent(process.path);
    if (!isVersionLike(name))
        return std::string(name);
    std::string_view folder = withoutLastComponent(process.path);
    while (true) {
        if (folder.size() < 2)
            return std::string(name);
        const std::string_view component = PathText::lastComponent(folder);
        if (!kInnerFolders.contains(lower(component)) && !isVersionLike(component))
            return std::string(component);
        folder = withoutLastComponent(folder);
    }
}

std::string Requester::scriptToolName(std::string_view script)
{
    static const std::set<std::string, std::less<>> kScriptExtensions { "js",  "mjs", "cjs", "ts",
                                                                        "mts", "py",  "rb",  "jar" };
    static const std::set<std::string, std::less<>> kEntryNames { "index", "main", "cli", "__main__" };
    static const std::set<std::string, std::less<>> kBuildFolders { "dist", "build", "lib", "src", "bin", "out" };

    std::string name(PathText::lastComponent(script));
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 &&
        kScriptExtensions.contains(lower(std::string_view(name).substr(dot + 1))))
        name.erase(dot);
    if (!kEntryNames.contains(lower(name)))
        return name;

    std::string_view folder = withoutLastComponent(script);
    while (!folder.empty() && folder != "/" && kBuildFolders.contains(lower(PathText::lastComponent(folder))))
        folder = withoutLastComponent(folder);
    const std::string_view package = PathText::lastComponent(folder);
    return package.empty() || package == "/" ? name : std::string(package);
}

Requester Requester::of(const std::vector<Process> &chain)
{
    std::optional<Requester> application;
    for (const Process &process : chain) {
        std::string candidate;
        if (process.script) {
            candidate = scriptToolName(*process.script);
        } else if (process.appName) {
            const std::optional<std::string> path = process.appPath;
            const auto &hosts = knownHosts();
            if (auto host = hosts.find(*process.appName); host != hosts.end())
                return Requester { host->first, host->second, path };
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
    return application.value_or(unknown);
}

} // namespace sorvik
