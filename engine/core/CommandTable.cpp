/*
 * Takes a command name and its arguments to an Answer. The table is gathered from the family
 * functions on first use, and lookup, argument checks, running and the help text all read it. A
 * run goes from findCommand through misfit to the entry's own function, so a command starts only
 * with options its entry lists. An unknown name, a misfit or a standard exception thrown by the
 * command comes back as a failed answer.
 */
#include "engine/core/CommandTable.h"

#include <algorithm>
#include <optional>

namespace sorvik::engine {

// Each command family lists its commands here. Keep one line per family.
void addBasicCommands(std::vector<CommandSpec> &table);
void addInstallCommands(std::vector<CommandSpec> &table);
void addMaintainCommands(std::vector<CommandSpec> &table);
void addAppCommands(std::vector<CommandSpec> &table);
void addScanCommands(std::vector<CommandSpec> &table);
void addTrashCommands(std::vector<CommandSpec> &table);
void addCleanCommands(std::vector<CommandSpec> &table);
void addQueryCommands(std::vector<CommandSpec> &table);
void addDuplicatesCommands(std::vector<CommandSpec> &table);

const std::vector<CommandSpec> &commandTable()
{
    // Built once, on the first call, and const from then on, so the pointers findCommand hands out
    // into it stay good while the program runs.
    static const std::vector<CommandSpec> table = [] {
        std::vector<CommandSpec> t;
        // The order of these calls is the order of the commands in helpText.
        addBasicCommands(t);
        addInstallCommands(t);
        addMaintainCommands(t);
        addAppCommands(t);
        addScanCommands(t);
        addTrashCommands(t);
        addCleanCommands(t);
        addQueryCommands(t);
        addDuplicatesCommands(t);
        return t;
    }();
    return table;
}

namespace {

// Why the arguments do not fit the command's options, or nothing: an option it does not take, a value
// given to a flag, or an option without its value.
std::optional<std::string> misfit(const CommandSpec &entry, const std::vector<std::string> &args)
{
    const auto listed = [](const std::vector<std::string_view> &list, std::string_view name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string_view arg = args[i];
        // An operand, or a word with a single dash such as `-x`: neither is checked here, and the
        // command gets it as it stands.
        if (arg.rfind("--", 0) != 0)
            continue;
        const auto eq = arg.find('=');
        // Without "=" eq is npos and substr keeps the whole argument; `--path=/srv` gives the name
        // `--path`.
        const std::string_view name = arg.substr(0, eq);
        const bool flag = name == "--json" || name == "--progress" || listed(entry.flags, name);
        if (flag && eq == std::string_view::npos)
            continue;
        if (flag)
            return std::string(name) + " takes no value.";
        if (!listed(entry.valueOptions, name))
            return std::string(entry.name) + " has no option " + std::string(name) + ".";
        if (eq != std::string_view::npos)
            continue;
        // A following option is not taken for the value, so `--path --json` is refused. A value
        // that itself starts with "--" has to be joined, as in `--path=--odd`, which the check
        // above lets through.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
            return std::string(name) + " needs a value.";
        ++i;
    }
    return std::nullopt;
}

} // namespace

// Null for an unknown name; if two entries shared a name, the first one registered would win.
const CommandSpec *findCommand(std::string_view name)
{
    const auto &table = commandTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec &c) { return c.name == name; });
    return it == table.end() ? nullptr : &*it;
}

Answer runCommand(CommandContext &ctx, std::string_view name)
{
    const CommandSpec *entry = findCommand(name);
    if (!entry)
        return Answer::failed("unknown_command",
                              name.empty() ? std::string("No command given.")
                                           : "Unknown command \"" + std::string(name) + "\".",
                              2);
    if (const auto why = misfit(*entry, ctx.args))
        return Answer::failed("invalid_argument", *why + " Usage: sorvik " + std::string(entry->usage), 2);
    // Has to be set before run: operands() without arguments reads it to tell an option's value
    // from an operand.
    ctx.valueOptions.assign(entry->valueOptions.begin(), entry->valueOptions.end());
    // A fault inside one command (a value it did not expect, memory it could not get) fails that
    // command; in serve the other requests go on.
    try {
        return entry->run(ctx);
    } catch (const std::exception &e) {
        return Answer::failed("internal_error", "The engine failed: " + std::string(e.what()) + ".");
    }
}

bool isLongJob(const CommandSpec &entry, const std::vector<std::string> &args)
{
    // For these four the arguments decide and the entry's longJob is not read: `optimize` is long,
    // `optimize --check` is not, and `optimize --check --yes` is again.
    if (entry.name == "empty-trash" || entry.name == "maintain" || entry.name == "update" || entry.name == "optimize")
        return std::find(args.begin(), args.end(), "--yes") != args.end()
               || (entry.name == "optimize" && std::find(args.begin(), args.end(), "--check") == args.end());
    return entry.longJob;
}

std::string helpText()
{
    std::string text = "usage: sorvik <command> [options] [--json]\n\n"
                       "Measures and cleans disk space. Options start with --; -- ends the options.\n\n"
                       "commands:\n  serve      answer requests from the app, one JSON line each, on standard streams\n";
    for (const auto &c : commandTable()) {
        text += "  ";
        text += c.usage.empty() ? c.name : c.usage;
        text += '\n';
    }
    text += "\n  --json     print the answer as one JSON line\n"
            "  --progress print progress lines before the answer (with --json)\n"
            "  --help     print this help\n"
            "  --version  print the version, as the version command does\n";
    return text;
}

} // namespace sorvik::engine
