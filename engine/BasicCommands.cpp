// Small commands that need no disk work.
#include "engine/CommandTable.h"

namespace sorvik::engine {

namespace {

Answer access(CommandContext &)
{
    // Linux has no privacy gate for reading the disk: the engine reads what the user's permissions allow.
    Answer a = Answer::topLevel(Json::object({{"access", Json::object({{"status", "granted"}})}}));
    a.humanText = "Disk access: granted";
    return a;
}

} // namespace

void addBasicCommands(std::vector<CommandSpec> &table)
{
    table.push_back({"access", false, &access, "access"});
}

} // namespace sorvik::engine
