#pragma once
// The engine's commands by name. Each family of commands registers itself in CommandTable.cpp.

#include "engine/core/CommandContext.h"

#include <string_view>
#include <vector>

namespace sorvik::engine {

struct CommandSpec
{
    std::string_view name;
    // Long jobs (scan, duplicates, deletions, maintenance, updates) run one at a time in serve.
    bool longJob = false;
    Answer (*run)(CommandContext &ctx) = nullptr;
    // One line for `sorvik --help`.
    std::string_view usage;
    // The options the command takes besides --json and --progress: flags, and options with a value.
    std::vector<std::string_view> flags;
    std::vector<std::string_view> valueOptions;
};

// The scope options of the commands that read a saved scan.
inline constexpr std::string_view kScopeOption = "--scope";
inline constexpr std::string_view kPathOption = "--path";

const std::vector<CommandSpec> &commandTable();
const CommandSpec *findCommand(std::string_view name);

// Runs args[0] with the rest as its arguments; an unknown or missing command answers failed, and so
// does a command that throws.
// The answer's command name is args[0] (empty when there is none).
Answer runCommand(CommandContext &ctx, std::string_view name);

// Some commands are long jobs only with certain arguments (`empty-trash --yes` deletes, `empty-trash` lists).
bool isLongJob(const CommandSpec &entry, const std::vector<std::string> &args);

std::string helpText();

} // namespace sorvik::engine
