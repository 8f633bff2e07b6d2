/*
 * Compares the two manual pages with what the programs really offer. page() loads a page,
 * section() cuts out one part of it, and entries(), tags() and options() pull names from that
 * text. The tests set these against the engine's command table, the output of its --help and the
 * list of deep links. Commands marked "(test builds)" are dropped from both the table and the
 * help, so the pages need not mention them. The last test has man format both pages.
 */
#include "engine/core/CommandTable.h"
#include "shared/links/DeepLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace sorvik;

namespace {

// Undoing the escapes here lets the helpers below search plain text: "\-\-json" becomes "--json",
// which the pattern in options() can match.
std::string page(const std::string &name)
{
    std::string text = test::readFile(test::TestPaths::source() / "packaging/man" / name);
    // roff writes a hyphen-minus as \-
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.replace(at, 2, "-");
    return text;
}

// Runs from the heading to just before the next ".SH ", or to the end of the page for the last
// section. The heading must fill its line exactly. A missing one gives an empty string, which the
// tests take as the sign of an absent section.
std::string section(const std::string &text, const std::string &heading)
{
    const auto start = text.find(".SH " + heading + "\n");
    if (start == std::string::npos)
        return {};
    const auto end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first word of each entry's tag: ".TP" followed by ".B word ...".
std::set<std::string> entries(const std::string &text)
{
    std::set<std::string> names;
    std::istringstream lines(text);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        // Both the plain and the alternating bold macros count: ".B serve" and ".BR serve (1)"
        // each give "serve".
        if (tag && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0 || line.rfind(".BI ", 0) == 0)) {
            std::istringstream words(line.substr(line.find(' ') + 1));
            std::string word;
            words >> word;
            names.insert(word);
        }
        // Set after the check, so only the line directly below ".TP" can be a tag.
        tag = line == ".TP";
    }
    return names;
}

// Finds long options anywhere in the text, each once. A match ends at the first character that is
// neither a lower-case letter nor a hyphen, so "--name=VALUE" gives "--name".
std::set<std::string> options(const std::string &text)
{
    static const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// Runs the built engine and returns its help without the test-only lines, or an empty string if
// the pipe cannot be opened.
std::string engineHelp()
{
    std::string out;
    FILE *pipe = ::popen(("'" + test::TestPaths::engine().string() + "' --help").c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    // pclose gives the wait status, which is 0 only when the command exited with 0.
    EXPECT_EQ(::pclose(pipe), 0);
    // Commands only a test build has are for its tests, not for people.
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // getline took the newline off; it is put back because the synopsis test searches for
        // whole lines between newlines.
        if (line.find("(test builds)") == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

// Looks for the same marker that engineHelp() filters on, so the table and the help lose the same
// commands.
bool testOnly(const engine::CommandSpec &command)
{
    return command.usage.find("(test builds)") != std::string_view::npos;
}

} // namespace

// Every command and option the engine takes is in its manual page, and the page names no other.
TEST(ManPage, SorvikDocumentsEveryCommandAndOptionOfTheEngine)
{
    const std::string text = page("sorvik.1");
    const std::set<std::string> documented = entries(section(text, "COMMANDS"));

    // "serve" and these four options are added by hand to what the table supplies. The synopsis
    // test skips "serve" too.
    std::set<std::string> commands { "serve" };
    std::set<std::string> taken { "--json", "--progress", "--help", "--version" };
    for (const auto &command : engine::commandTable()) {
        if (testOnly(command))
            continue;
        commands.emplace(command.name);
        for (const auto option : command.flags)
            taken.emplace(option);
        for (const auto option : command.valueOptions)
            taken.emplace(option);
    }
    const std::string help = engineHelp();
    // Has to stop the test: substr below would throw if the heading were not found.
    ASSERT_NE(help.find("commands:"), std::string::npos) << help;
    std::istringstream lines(help.substr(help.find("commands:")));
    for (std::string line; std::getline(lines, line);) {
        // A command line is indented by two spaces and goes on with something other than a hyphen:
        // "  serve" is read, "  --json" is not.
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != '-') {
            std::istringstream words(line);
            std::string word;
            words >> word;
            EXPECT_TRUE(commands.contains(word)) << word << " is in --help but not in the command table";
        }
    }
    for (const auto &option : options(help))
        EXPECT_TRUE(taken.contains(option)) << option << " is in --help but no command takes it";

    // These two comparisons work both ways, so a missing name fails like a surplus one. The loops
    // around them only catch surplus names.
    EXPECT_EQ(documented, commands);
    EXPECT_EQ(options(section(text, "OPTIONS")), taken);
    for (const auto &option : options(text))
        EXPECT_TRUE(taken.contains(option)) << option << " is in the page but the engine takes no such option";
    for (const char *part : { "EXIT STATUS", "ENVIRONMENT", "FILES" })
        EXPECT_FALSE(section(text, part).empty()) << part;
}

// The tag of each entry: the line after ".TP", its roff fonts taken out ("\fR[\fP" reads "[").
std::vector<std::string> tags(const std::string &text)
{
    static const std::regex font(R"(\\f[RBIP])");
    std::vector<std::string> found;
    std::istringstream lines(text);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        // Unlike entries(), this keeps the whole line after ".B ", since the synopsis is compared
        // in full.
        if (tag && line.rfind(".B ", 0) == 0)
            found.push_back(std::regex_replace(line.substr(3), font, ""));
        tag = line == ".TP";
    }
    return found;
}

// Each command's synopsis in the page is its line of `sorvik --help`, word for word, so the two cannot
// drift apart.
TEST(ManPage, SorvikSynopsesAreTheLinesOfHelp)
{
    std::map<std::string, std::string> usage;
    for (const auto &command : engine::commandTable()) {
        // A command with no usage text is expected to appear as its bare name.
        if (!testOnly(command))
            usage[std::string(command.name)] = std::string(command.usage.empty() ? command.name : command.usage);
    }
    const std::string help = engineHelp();
    std::set<std::string> seen;
    for (const auto &tag : tags(section(page("sorvik.1"), "COMMANDS"))) {
        const std::string name = tag.substr(0, tag.find(' '));
        if (name == "serve")
            continue;
        seen.insert(name);
        EXPECT_EQ(tag, usage[name]) << name;
        // The newlines on both sides pin the whole line, so a tag that is merely the start of a
        // longer help line fails.
        EXPECT_NE(help.find("\n  " + tag + "\n"), std::string::npos) << tag;
    }
    // Catches a command in the table that has no tag in the page, which the loop over the tags
    // cannot notice.
    EXPECT_EQ(seen.size(), usage.size());
}

// The app's page lists every place a link can open.
TEST(ManPage, DiskSorvikListsEveryLinkTheAppOpens)
{
    const std::string text = page("disk-sorvik.1");
    std::set<std::string> listed;
    for (const auto &name : entries(section(text, "OPTIONS"))) {
        if (name.rfind("disksorvik://", 0) != 0)
            continue;
        const auto destination = name.substr(name.find("//") + 2);
        listed.insert(destination.substr(0, destination.find('?')));
    }
    std::set<std::string> links;
    for (const auto link : deeplink::allCases)
        links.emplace(deeplink::rawValue(link));
    EXPECT_EQ(listed, links);
    for (const char *part : { "SYNOPSIS", "EXIT STATUS", "ENVIRONMENT", "FILES" })
        EXPECT_FALSE(section(text, part).empty()) << part;
}

// man can lay both pages out without a warning.
TEST(ManPage, FormatWithoutWarnings)
{
    if (std::system("command -v man >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "man is not installed (make deps installs man-db)";
    for (const char *name : { "sorvik.1", "disk-sorvik.1" }) {
        const auto file = test::TestPaths::source() / "packaging/man" / name;
        // The order of the redirections sends warnings into the pipe and drops the formatted page.
        // grep copies any warning to standard error and exits with 0, or with 1 if there was none,
        // and the final test turns that 1 into success.
        const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" +
            file.string() + "' 2>&1 >/dev/null | grep . >&2; test $? -eq 1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}
