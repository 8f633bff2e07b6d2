// `install`: the command-line link and the agents' skill files. `update`: updates come from the
// system's package manager, so the engine never updates itself.
#include "engine/core/CommandTable.h"
#include "engine/core/TerminalText.h"
#include "engine/link/AgentSkills.h"
#include "engine/link/CommandLineLink.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// The kernel's link names the real executable even when the process was started through a
// descriptor path. A failure or a filled buffer gives an empty path, which sameFile() matches with
// nothing.
fs::path ownExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return {};
    return fs::path(std::string(buffer, static_cast<std::size_t>(n)));
}

// Unset variables become empty strings, which CommandLineLink handles: an empty SHELL selects
// ~/.profile, an empty ZDOTDIR the home folder, and an empty PATH has no folders to search.
CommandLineLink makeLink(const CommandContext &ctx)
{
    CommandLineLink::Environment env;
    env.home = ctx.home();
    env.configHome = ctx.xdgConfigHome();
    env.shell = ctx.env("SHELL").value_or("");
    env.searchPath = ctx.env("PATH").value_or("");
    env.zdotdir = ctx.env("ZDOTDIR").value_or("");
    env.engine = ownExecutable();
    return CommandLineLink(std::move(env));
}

Answer withErrors(Json results, std::vector<ErrorEntry> errors)
{
    Answer a = Answer::ok(std::move(results));
    // Errors do not discard the results: the answer becomes `partial` with exit code 1 and still
    // carries the state that was reached.
    if (!errors.empty()) {
        a.status = "partial";
        a.exitCode = 1;
        a.errors = std::move(errors);
    }
    return a;
}

// The state of the link and of each agent's skill, for the terminal.
std::string checkText(const Json &results, std::size_t width)
{
    const Json &cli = results["cli"];
    std::string status = cli.value("status", std::string("unknown"));
    // The JSON status serves as display text here, so `not_installed` becomes `not installed`.
    std::replace(status.begin(), status.end(), '_', ' ');
    std::string text = "Command-line link: " + status;
    if (cli.contains("path") && cli["path"].is_object())
        text += " at " + TerminalText::escaped(cli["path"].value("display", std::string()));
    if (cli.contains("on_path") && cli["on_path"] == false)
        text += " (its folder is not on PATH)";
    std::vector<std::vector<std::string>> rows;
    for (const auto &agent : results["agents"]) {
        const std::string instructions = agent.value("instructions", std::string("none"));
        // The agent name and the command path are escaped before they reach the terminal. An agent
        // whose instructions are `none` gets an empty last cell, so each row keeps four columns.
        rows.push_back({ TerminalText::escaped(agent.value("name", std::string())),
                         agent.value("present", false) ? "installed" : "not installed",
                         "skill " + agent.value("skill", std::string("missing")),
                         instructions == "none" ? std::string() : "instructions " + instructions });
    }
    return TerminalText::listing(TerminalText::fit(text, width) + "\nAgent skills:", std::move(rows), width);
}

// The first mode found wins, in the order --check, --cli, --agent. --remove only reverses the last
// two: with --check it changes nothing, and alone it ends in the usage error with exit code 2.
Answer install(CommandContext &ctx)
{
    const bool remove = ctx.hasFlag("--remove");
    const std::vector<std::string> agents = ctx.options("--agent");
    std::vector<ErrorEntry> errors;

    if (ctx.hasFlag("--check")) {
        Json results = {{"cli", makeLink(ctx).check()}, {"agents", AgentSkills(ctx.home()).describeAll()}};
        // The text is made before results is moved into the answer, as nothing may be read from it
        // afterwards.
        const std::string text = checkText(results, ctx.terminalWidth);
        Answer a = withErrors(std::move(results), std::move(errors));
        a.humanText = text;
        return a;
    }
    if (ctx.hasFlag("--cli")) {
        const CommandLineLink link = makeLink(ctx);
        Json cli = remove ? link.unlink(errors) : link.link(errors);
        std::string text = remove ? "Removed the sorvik command-line link." : "Linked " + link.linkPath().string() + ".";
        // Covers a command that is on the path without our link, such as /usr/bin/sorvik. Neither
        // `Linked` nor `Removed` would be true then, so the text names that command instead.
        if (link.namesOtherCommand(cli)) {
            const std::string command = TerminalText::escaped(cli["path"].value("display", std::string()));
            text = remove ? "sorvik stays a command: " + command + " runs this engine, and it is not a link of ours."
                          : "The sorvik command is already available: " + command + " runs this engine.";
        }
        Answer a = withErrors(Json{{"cli", std::move(cli)}}, std::move(errors));
        a.humanText = std::move(text);
        return a;
    }
    if (!agents.empty()) {
        const AgentSkills skills(ctx.home());
        if (remove)
            skills.remove(agents, errors);
        else
            skills.install(agents, errors);
        // The answer describes every known agent, not just the named ones, and is read after the
        // change. Unknown ids arrive through errors and make it partial.
        return withErrors(Json{{"agents", skills.describeAll()}}, std::move(errors));
    }
    return Answer::failed("usage", "install needs --check, --cli [--remove] or [--remove] --agent ID...", 2);
}

// Fails whatever options are given, since the context is not read.
Answer update(CommandContext &)
{
    return Answer::failed("update_unsigned_build",
                          "This copy of Disk Sorvik is updated by the system's package manager, not by itself.");
}

} // namespace

// The first list holds the names that install() reads with hasFlag(), the second the one it reads
// with options(). Keep both in step with install() and with the usage text.
void addInstallCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "install",
                      false,
                      &install,
                      "install --check | --cli [--remove] | [--remove] --agent ID...",
                      { "--check", "--cli", "--remove" },
                      { "--agent" } });
    table.push_back({ "update", false, &update, "update --check | --yes", { "--check", "--yes" }, { "--wait-for" } });
}

} // namespace sorvik::engine
