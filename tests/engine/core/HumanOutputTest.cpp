// The engine run by hand: what a person (or an agent) at a terminal reads.
#include "engine/core/Answer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

struct ProgramRun
{
    std::string out;
    std::string err;
};

// The real program, in the home (or a folder of it), with a terminal of `columns` columns; standard error apart.
ProgramRun runProgram(const fs::path &home, const std::string &args, int columns = 60, const std::string &folder = ".")
{
    const fs::path errFile = home.parent_path() / "stderr.txt";
    const std::string command = "cd '" + (home / folder).string() + "' && HOME='" + home.string() +
        "' SORVIK_DATA_DIR='" + (home.parent_path() / "data").string() + "' COLUMNS=" + std::to_string(columns) + " '" +
        test::TestPaths::engine().string() + "' " + args + " 2>'" + errFile.string() + "'";
    ProgramRun run;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf {};
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            run.out.append(buf.data(), n);
        ::pclose(p);
    }
    run.err = test::readFile(errFile);
    return run;
}

std::size_t widestLine(const std::string &text)
{
    std::size_t widest = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t columns = 0;
        for (const char c : line)
            columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        widest = std::max(widest, columns);
    }
    return widest;
}

class HumanOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write("home/Videos/holiday.mkv", std::string(300000, 'v'));
        dir.write("home/Documents/a-rather-long-folder-name-for-the-copy/holiday-copy.mkv", std::string(300000, 'v'));
        dir.write("home/.cache/pip/http/wheel", std::string(50000, 'w'));
        dir.write("home/Downloads/\x1b[31mred\x1b[0m.txt", "r");
        dir.write("home/Downloads/\u202Efdp.tmp", "f");
        dir.write("home/.local/share/Trash/files/old.txt", "old");
        dir.write("home/.local/share/Trash/info/old.txt.trashinfo",
                  "[Trash Info]\nPath=/x/old.txt\nDeletionDate=2024-01-01T00:00:00\n");
        home = fs::canonical(dir / "home");
        ASSERT_NE(runProgram(home, "scan --path .").out.find("Scanned"), std::string::npos);
    }

    test::TempDir dir;
    fs::path home;
};

// Queries and listings print their items, sizes in the app's byte text, each line within the terminal's
// width; never a bare count or "<command>: done".
TEST_F(HumanOutput, CommandsPrintTheirItemsWithinTheTerminalWidth)
{
    const struct
    {
        std::string args;
        std::vector<std::string> shows;
    } cases[] = {
        { "large", { " KB ", "holiday.mkv", "holiday-copy.mkv" } },
        { "large --limit 1", { "holiday", "--limit 0 shows all" } },
        { "search holiday --no-save", { "2 matches", "holiday.mkv" } },
        { "duplicates", { "1 set of duplicates", "holiday.mkv", "holiday-copy.mkv" } },
        { "findings", { "pip cache", ".cache/pip" } },
        { "empty-trash", { "Trash: 1 item", "2024-01-01", "old.txt" } },
        { "optimize --check", { "Free space", "Trash" } },
        { "install --check", { "Command-line link", "claude" } },
        { "ls Downloads", { "Downloads", "red" } },
        { "top", { "Largest folders\n", "Documents", "Largest files\n", "holiday.mkv" } },
    };
    for (const auto &c : cases) {
        const ProgramRun run = runProgram(home, c.args);
        for (const auto &expected : c.shows)
            EXPECT_NE(run.out.find(expected), std::string::npos) << c.args << " lacks " << expected << ":\n" << run.out;
        EXPECT_EQ(run.out.find(": done"), std::string::npos) << c.args;
        EXPECT_LE(widestLine(run.out), 60u) << c.args << ":\n" << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << c.args;
    }
}

// top reads the newest saved scan holding the working folder and lists its largest folders and files.
TEST_F(HumanOutput, TopListsTheLargestFoldersAndFilesOfTheWorkingFoldersScan)
{
    dir.write("home/Videos/film.mkv", std::string(900000, 'f'));
    ASSERT_NE(runProgram(home, "scan --path .").out.find("Scanned"), std::string::npos);
    const Json answer = Json::parse(runProgram(home, "top --limit 2 --json", 60, "Videos").out);
    ASSERT_EQ(answer["status"], "ok") << answer.dump();
    const Json &r = answer["results"];
    EXPECT_EQ(r["root"]["display"], home.string());
    EXPECT_EQ(r["files"], 8);
    EXPECT_GE(r["allocated_bytes"].get<std::uint64_t>(), 1500000u);
    ASSERT_EQ(r["largest_folders"].size(), 2u);
    EXPECT_EQ(r["largest_folders"][0]["path"]["display"], (home / "Videos").string());
    ASSERT_EQ(r["largest_files"].size(), 2u);
    EXPECT_EQ(r["largest_files"][0]["path"]["display"], (home / "Videos/film.mkv").string());
    EXPECT_EQ(r["largest_files"][1]["kind"], "file");
}

// A cleanup says what it freed and names each item it did not delete on a line of its own, why first.
TEST_F(HumanOutput, ACleanupSaysWhichItemsStayedAndWhy)
{
    const ProgramRun run = runProgram(
        home, "clean --safe --yes -- .cache/pip " + home.string() + "/.cache/pip " + home.string() + "/Documents", 200);
    EXPECT_NE(run.out.find("Freed "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" KB: deleted 1 of 3 items.\nStayed:\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  This is not a full path to a file or folder  .cache/pip\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  Disk Sorvik never deletes this folder        " + home.string() + "/Documents\n"),
              std::string::npos)
        << run.out;
}

// Names reach the terminal escaped, in listings and in error messages alike: a name cannot clear the
// screen, move the cursor or colour what follows.
TEST_F(HumanOutput, ControlCharactersOfNamesAreShownEscaped)
{
    const ProgramRun listing = runProgram(home, "ls Downloads");
    EXPECT_NE(listing.out.find("\\x1b[31mred\\x1b[0m.txt"), std::string::npos) << listing.out;
    // A right-to-left override would make the name read "pmt.pdf".
    EXPECT_NE(listing.out.find("\\u202efdp.tmp"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("\u202E"), std::string::npos) << listing.out;
    const ProgramRun error = runProgram(home, "ls \"$(printf '" + home.string() + "/\\033[2Jgone')\"");
    EXPECT_FALSE(error.err.empty());
    EXPECT_EQ(error.err.find('\x1b'), std::string::npos) << error.err;
    EXPECT_NE(error.err.find("\\x1b[2Jgone"), std::string::npos) << error.err;
}

} // namespace
} // namespace sorvik::engine
