#include "shared/approvals/Requester.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Process = Requester::Process;

namespace {

Process tool(std::string path, std::optional<std::string> script = std::nullopt)
{
    Process p;
    p.name = path.substr(path.rfind('/') + 1);
    p.path = std::move(path);
    p.script = std::move(script);
    return p;
}

Process app(std::string name, std::string installedAt, std::string path)
{
    Process p = tool(std::move(path));
    p.appName = std::move(name);
    p.appPath = std::move(installedAt);
    return p;
}

TEST(RequesterTest, NamesTheNearestKnownRequester)
{
    const Process iterm = app("iTerm", "/opt/iterm", "/opt/iterm/bin/iterm2");
    const Process terminal = app("Terminal", "org.gnome.Terminal.desktop", "/usr/libexec/gnome-terminal-server");
    struct Case
    {
        const char *name;
        std::vector<Process> chain;
        Requester requester;
    };
    const Case cases[] = {
        { "script agent above a terminal",
          { tool("/usr/bin/node", "/home/u/.local/lib/node_modules/.bin/claude"), tool("/usr/bin/zsh"),
            tool("/usr/bin/login"), iterm },
          { "Claude Code", "claude", std::nullopt } },
        { "terminal alone", { tool("/usr/bin/zsh"), iterm }, { "iTerm2", std::nullopt, "/opt/iterm" } },
        { "agent host beats a nearer terminal",
          { tool("/usr/bin/bash"), terminal, app("Cursor", "cursor.desktop", "/opt/Cursor/cursor") },
          { "Cursor", "cursor", "cursor.desktop" } },
        { "tool name in any case", { tool("/usr/local/bin/OpenCode") }, { "OpenCode", std::nullopt, std::nullopt } },
        { "versioned install",
          { tool("/home/u/.local/share/claude/versions/2.0.14") },
          { "Claude Code", "claude", std::nullopt } },
        { "nothing known",
          { tool("/usr/bin/python3", "/srv/tools/report.py"), tool("/usr/bin/zsh") },
          Requester::unknown },
        { "empty chain", {}, Requester::unknown },
        { "host names match exactly",
          { app("claude", "/opt/claude", "/opt/claude/claude") },
          { "claude", std::nullopt, "/opt/claude" } },
        { "an interpreter inside an app runs a script",
          { [] {
              Process p = app("Editor", "/opt/editor", "/opt/editor/node");
              p.script = "/opt/editor/resources/codex/dist/cli.js";
              return p;
          }() },
          { "Codex", "codex", std::nullopt } },
        { "first application is kept",
          { app("Visual Studio Code", "code.desktop", "/usr/share/code/code"), tool("/usr/bin/bash"), terminal },
          { "VS Code", std::nullopt, "code.desktop" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Requester::of(c.chain), c.requester) << c.name;
}

TEST(RequesterTest, ToolAndScriptNames)
{
    const std::pair<const char *, const char *> tools[] = {
        { "/home/u/.local/share/claude/versions/2.0.14", "claude" },
        { "/opt/tool/Contents/MacOS/1.2-3", "tool" },
        { "/1.2", "1.2" },
        { "/usr/bin/rg", "rg" },
        { "/opt/node/bin/", "bin" },
    };
    for (const auto &[path, name] : tools)
        EXPECT_EQ(Requester::toolName(tool(path)), name) << path;
    Process unreadable;
    unreadable.name = "kworker";
    EXPECT_EQ(Requester::toolName(unreadable), "kworker");

    const std::pair<const char *, const char *> scripts[] = {
        { "/usr/lib/node_modules/foo/dist/index.js", "foo" },
        { "/x/src/main.py", "x" },
        { "/tools/cli.js", "tools" },
        { "/src/main.py", "main" },
        { "/opt/bin/tool.sh", "tool.sh" },
        { "/opt/claude-code/cli.JS", "claude-code" },
        { "gemini", "gemini" },
    };
    for (const auto &[script, name] : scripts)
        EXPECT_EQ(Requester::scriptToolName(script), name) << script;
}

} // namespace
