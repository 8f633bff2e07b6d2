// Small commands that need no disk work.
#include "engine/core/CommandTable.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace sorvik::engine {

namespace {

Answer access(CommandContext &)
{
    // Linux has no privacy gate for reading the disk: the engine reads what the user's permissions allow.
    Answer a = Answer::ok(Json::object({ { "status", "granted" } }));
    a.humanText = "Disk access: granted";
    return a;
}

Answer version(CommandContext &)
{
    // Updates come from the package manager, so the engine remembers no checks or update attempts.
    Answer a = Answer::ok(Json::object({ { "version", SORVIK_VERSION } }));
    a.humanText = std::string("sorvik ") + SORVIK_VERSION;
    return a;
}

#ifdef SORVIK_TEST_HOOKS
// Emits --count progress lines, --interval-ms apart, checking for a cancel before each; answers with
// how many it sent and how many bytes of arguments it received (to check that long lines arrive whole).
// --throw throws out of the command, as a fault in a command would.
Answer testProgress(CommandContext &ctx)
{
    if (ctx.hasFlag("--throw"))
        throw std::runtime_error("test-progress was asked to throw");
    const auto countGiven = ctx.countOption("--count", 0);
    const auto intervalGiven = ctx.countOption("--interval-ms", 0);
    if (!countGiven || !intervalGiven || *intervalGiven > 60000)
        return Answer::failed("invalid_argument", "--count and --interval-ms take whole numbers.", 2);
    const std::uint64_t count = *countGiven;
    const auto interval = std::chrono::milliseconds(*intervalGiven);
    std::uint64_t argBytes = 0;
    for (const auto &arg : ctx.args)
        argBytes += arg.size();
    for (std::uint64_t i = 0; i < count; ++i) {
        if (ctx.cancelled())
            return Answer::cancelled();
        ctx.progress("walking", Json::object({ { "files_seen", i + 1 } }));
        if (interval.count() > 0)
            std::this_thread::sleep_for(interval);
    }
    if (ctx.cancelled())
        return Answer::cancelled();
    return Answer::ok(Json::object({ { "count", count }, { "arg_bytes", argBytes } }));
}
#endif

} // namespace

void addBasicCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "access", false, &access, "access", {}, {} });
    table.push_back({ "version", false, &version, "version", {}, {} });
#ifdef SORVIK_TEST_HOOKS
    table.push_back({ "test-progress",
                      false,
                      &testProgress,
                      "test-progress [--count N] [--interval-ms M] [--throw] (test builds)",
                      { "--throw" },
                      { "--count", "--interval-ms" } });
    table.push_back({ "test-long",
                      true,
                      &testProgress,
                      "test-long [--count N] [--interval-ms M] (test builds)",
                      { "--throw" },
                      { "--count", "--interval-ms" } });
#endif
}

} // namespace sorvik::engine
