/*
 * Covers how a process's argument vector is split, how the script an interpreter runs is picked
 * out of it, and how the boot time is read from a proc tree. Parsing is tested on literal bytes,
 * the readers on a fixture tree or a temporary one. The steps build on each other: parse yields
 * the words among which scriptName then looks.
 */
#include "system/ProcessArguments.h"
#include "system/BootTime.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

const std::filesystem::path kProc = test::TestPaths::fixtures() / "system/proc";

using Arguments = std::optional<std::vector<std::string>>;

// Splits at single spaces, so two in a row would give an empty word and a trailing one gives
// nothing.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        // The clamp matters for the last word: find returns npos there, and npos + 1 would wrap to
        // 0 and start the loop over.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        out.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace

TEST(ProcessArgumentsTest, ParsesTheNulSeparatedVector)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NULs. A NUL ends an argument, so "-c\0\0" holds "-c" and
    // one empty argument, while a last argument without its NUL still counts. The invalid byte
    // 0xff becomes U+FFFD, and empty input means no arguments at all rather than an empty list.
    const std::pair<std::string_view, Arguments> cases[] = {
        { "python3\0-u\0app.py\0"sv, std::vector<std::string> { "python3", "-u", "app.py" } },
        { "sh\0-c\0\0"sv, std::vector<std::string> { "sh", "-c", "" } },
        { "nginx: worker process"sv, std::vector<std::string> { "nginx: worker process" } },
        { "a\0b"sv, std::vector<std::string> { "a", "b" } },
        { "caf\xc3\xa9\0\xff.py\0"sv, std::vector<std::string> { "caf\xc3\xa9", "\xef\xbf\xbd.py" } },
        { ""sv, std::nullopt },
    };
    for (const auto &[bytes, arguments] : cases)
        EXPECT_EQ(ProcessArguments::parse(bytes), arguments) << bytes;
}

TEST(ProcessArgumentsTest, ReadsAProcessesArguments)
{
    EXPECT_EQ(ProcessArguments::arguments(1400, kProc),
              (std::vector<std::string> { "python3", "-u", "/home/ana/bin/backup.py", "--full" }));
    EXPECT_EQ(ProcessArguments::arguments(1600, kProc), std::nullopt); // a kernel thread has none
    // A pid absent from the table gives the same answer as a process with no arguments.
    EXPECT_EQ(ProcessArguments::arguments(4242, kProc), std::nullopt);
}

TEST(ProcessArgumentsTest, InterpreterNames)
{
    // Case is ignored, and python3 may carry a minor version, but digits must follow the dot.
    // Other names have to match in full, hence "nodejs" fails.
    for (const char *name : { "python3.11", "Python3.11", "python", "python3", "node", "ruby", "java", "bun", "deno" })
        EXPECT_TRUE(ProcessArguments::isInterpreter(name)) << name;
    for (const char *name : { "python3.", "python3.x", "python2.7", "nodejs", "bash", "" })
        EXPECT_FALSE(ProcessArguments::isInterpreter(name)) << name;
}

TEST(ProcessArgumentsTest, ScriptNames)
{
    // Options are skipped together with the value they take, so ts-node/register and lib.jar are
    // not mistaken for scripts. Inline code (-c, -e) has no script name, whereas -m and -jar name
    // one. "run" and "x" are subcommands for bun and deno only; for node, "run" is itself the
    // script. The interpreter is recognised from the last part of its path.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        { "python3 -m json.tool", "json.tool" },
        { "python3 -c print(1)", std::nullopt },
        { "python3 -u app.py", "app.py" },
        { "node --require ts-node/register server.ts", "server.ts" },
        { "node -e code", std::nullopt },
        { "java -cp lib.jar Main", "Main" },
        { "java -jar tool.jar", "tool.jar" },
        { "java -jar", std::nullopt },
        { "bun run dev", "dev" },
        { "deno run --allow-net main.ts", "main.ts" },
        { "/usr/local/bin/Bun x cowsay", "cowsay" },
        { "node run build", "run" },
        { "node --loader", std::nullopt },
        { "ruby", std::nullopt },
    };
    for (const auto &[vector, script] : cases)
        EXPECT_EQ(ProcessArguments::scriptName(words(vector)), script) << vector;
    EXPECT_EQ(ProcessArguments::scriptName({}), std::nullopt);
}

TEST(BootTimeTest, ReadsTheBootTimeLine)
{
    using std::chrono::seconds;
    EXPECT_EQ(BootTime::read(kProc), std::chrono::system_clock::time_point(seconds(1'700'000'000)));

    test::TempDir dir;
    // The key must open its line, the value must be a number, and zero is no boot time. A final
    // line without a newline still counts.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        { "cpu 1 2 3\nbtime 1712345678\nprocesses 3\n", 1'712'345'678 },
        { "btime 1712345678", 1'712'345'678 },
        { "cpu 1 2 3\nprocesses 3\n", std::nullopt },
        { "btime soon\n", std::nullopt },
        { "btime 0\n", std::nullopt },
        { "xbtime 12\n", std::nullopt },
    };
    for (const auto &[text, value] : cases) {
        // Every case overwrites the same file, so each read has to parse it anew.
        dir.write("proc/stat", text);
        const auto expected =
            value ? std::optional(std::chrono::system_clock::time_point(seconds(*value))) : std::nullopt;
        EXPECT_EQ(BootTime::read(dir / "proc"), expected) << text;
    }
    EXPECT_EQ(BootTime::read(dir / "missing"), std::nullopt);
    // The real proc tree; its value is unknown here, so only its presence is checked.
    EXPECT_TRUE(BootTime::read());
}
