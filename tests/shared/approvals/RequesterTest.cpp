/*
 * Checks how a list of processes, nearest to the request first, is reduced to the one requester to
 * name. The first half builds the Process lists by hand and passes them to Requester::of, with
 * separate checks for the names drawn from tool and script paths. The second half starts one step
 * earlier: it builds ancestry samples with pids, parents and cgroups, lets Requester::chain turn
 * them into such a list with the help of a desktop name lookup, and passes the result to the same
 * Requester::of.
 */
#include "shared/approvals/Requester.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Process = Requester::Process;

namespace {

Process tool(std::string path, std::optional<std::string> script = std::nullopt)
{
    Process p;
    // The name must be cut out before path is moved from on the next line. Without a slash, rfind
    // gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
    p.name = path.substr(path.rfind('/') + 1);
    p.path = std::move(path);
    p.script = std::move(script);
    return p;
}

// Builds on tool() and then adds the application fields, which decide whether the process can be
// matched as an application. The installedAt value is what a result carries as its third field
// when the application itself is named.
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
        // Order matters: index 0 is the process closest to the request, and later entries are its
        // ancestors.
        std::vector<Process> chain;
        Requester requester;
    };
    // A known agent wins over a plain application wherever it stands: Cursor at index 2 beats
    // Terminal at index 1. Between plain applications the nearest is kept, so VS Code at index 0
    // stays ahead of Terminal at index 2. Tool names match in any case, but an application called
    // "claude" is not taken for the agent and comes back under its own name and path.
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
              // A script makes the process count as that script's tool instead of the application
              // it belongs to. The parts cli.js and dist are too general to be a name, so codex is
              // used, and the result carries no application path.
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
    // When the last path part is a version, the name is looked for further up, passing over
    // folders such as versions, MacOS and Contents: claude/versions/2.0.14 gives claude. If
    // nothing is left, as with /1.2, the version itself stays. A trailing slash is ignored, so
    // /opt/node/bin/ gives bin.
    const std::pair<const char *, const char *> tools[] = {
        { "/home/u/.local/share/claude/versions/2.0.14", "claude" },
        { "/opt/tool/Contents/MacOS/1.2-3", "tool" },
        { "/1.2", "1.2" },
        { "/usr/bin/rg", "rg" },
        // The activity views' rule: only ASCII digits make a version, so both name this process alike.
        { "/opt/tool/versions/\u0663.\u0664", "\u0663.\u0664" },
        { "/opt/node/bin/", "bin" },
    };
    for (const auto &[path, name] : tools)
        EXPECT_EQ(Requester::toolName(tool(path)), name) << path;
    // No path is set here, which leaves the process's own name as the only source.
    Process unreadable;
    unreadable.name = "kworker";
    EXPECT_EQ(Requester::toolName(unreadable), "kworker");

    // General file names such as index.js, main.py and cli.js give way to the folder above, and
    // src and dist are skipped as well: /x/src/main.py goes from main past src to x. When no
    // folder remains, as in /src/main.py, the file name is used without its extension. A name that
    // is not general, such as tool.sh, keeps its extension.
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

namespace {

const std::string kUser = "/user.slice/user-1000.slice/user@1000.service";
// A tab's shell runs in a scope of its own beside the server's service. What the two cgroups share
// is the app-org.gnome.Terminal.slice part, which ties both to the same application.
const std::string kTab = kUser + "/app.slice/app-org.gnome.Terminal.slice/vte-spawn-1a2b.scope";
const std::string kTerminal = kUser + "/app.slice/app-org.gnome.Terminal.slice/gnome-terminal-server.service";
const std::string kCode = kUser + "/app.slice/app-gnome-code-4000.scope";

ProcessSample ancestor(std::int32_t pid, std::int32_t parent, std::string path, std::string cgroup,
                       std::optional<std::string> script = std::nullopt)
{
    ProcessSample s;
    s.pid = pid;
    s.parentPID = parent;
    // Each sample is responsible for itself, so the cases rest on parent links, paths, scripts and
    // cgroups.
    s.responsiblePID = pid;
    s.name = path.substr(path.rfind('/') + 1);
    s.path = std::move(path);
    s.cgroup = std::move(cgroup);
    s.script = std::move(script);
    return s;
}

std::optional<std::string> desktopNames(const std::string &key)
{
    if (key == "org.gnome.Terminal")
        return "Terminal";
    if (key == "code")
        return "Visual Studio Code";
    if (key == "cursor")
        return "Cursor";
    return std::nullopt;
}

} // namespace

// Everything a terminal or an editor starts runs in that app's scope; only the app's own top process
// stands for the app, so an agent started there is named after itself.
TEST(RequesterTest, NamesTheAskerFromItsAncestry)
{
    const ProcessSample user = ancestor(900, 1, "/usr/lib/systemd/systemd", kUser + "/init.scope");
    const ProcessSample terminal = ancestor(1000, 900, "/usr/libexec/gnome-terminal-server", kTerminal);
    const ProcessSample shell = ancestor(1010, 1000, "/usr/bin/bash", kTab);
    struct Case
    {
        const char *name;
        std::vector<ProcessSample> ancestry;
        Requester requester;
    };
    // In the script agent case, 4050 to 4000 all share kCode, but only 4000 has a parent outside
    // the scope (900), so only it stands for the editor and 4050 is named after its script. A lone
    // shell whose parent is not in the list counts as the top of its scope and yields Terminal.
    // For the Flatpak app the path decides, since its cgroup is still the terminal tab's.
    const Case cases[] = {
        { "native agent in a terminal tab",
          { ancestor(1060, 1050, "/usr/bin/bash", kTab),
            ancestor(1050, 1010, "/home/u/.local/share/claude/versions/2.0.14", kTab), shell, terminal, user },
          { "Claude Code", "claude", std::nullopt } },
        { "a command typed into a terminal",
          { shell, terminal, user },
          { "Terminal", std::nullopt, "org.gnome.Terminal.desktop" } },
        { "script agent in an editor's terminal",
          { ancestor(4050, 4020, "/usr/bin/node", kCode, "/home/u/.npm-global/bin/claude"),
            ancestor(4020, 4010, "/usr/bin/zsh", kCode), ancestor(4010, 4000, "/usr/share/code/code", kCode),
            ancestor(4000, 900, "/usr/share/code/code", kCode), user },
          { "Claude Code", "claude", std::nullopt } },
        { "the editor itself",
          { ancestor(4020, 4010, "/usr/bin/zsh", kCode), ancestor(4010, 4000, "/usr/share/code/code", kCode),
            ancestor(4000, 900, "/usr/share/code/code", kCode), user },
          { "VS Code", std::nullopt, "code.desktop" } },
        { "an agent host",
          { ancestor(5010, 5000, "/usr/bin/bash", kUser + "/app.slice/app-gnome-cursor-5000.scope"),
            ancestor(5000, 900, "/opt/Cursor/cursor", kUser + "/app.slice/app-gnome-cursor-5000.scope"), user },
          { "Cursor", "cursor", "cursor.desktop" } },
        { "a Flatpak app started from a terminal",
          { ancestor(3100, 1010, "/var/lib/flatpak/app/org.gimp.GIMP/x86_64/stable/abc/files/bin/gimp", kTab), shell,
            terminal, user },
          { "GIMP", std::nullopt, "org.gimp.GIMP.desktop" } },
        { "a Snap app has no desktop entry",
          { ancestor(3000, 900, "/snap/foot/80/usr/bin/foot", kUser + "/app.slice/snap.foot.foot-4f1e.scope"), user },
          { "foot", std::nullopt, std::nullopt } },
        { "the walk stopped before the parent", { shell }, { "Terminal", std::nullopt, "org.gnome.Terminal.desktop" } },
        { "no scope at all",
          { ancestor(1210, 1200, "/usr/bin/bash", ""), ancestor(1200, 1, "/usr/bin/xterm", "") },
          Requester::unknown },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Requester::of(Requester::chain(c.ancestry, desktopNames)), c.requester) << c.name;
}
