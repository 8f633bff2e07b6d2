#include "engine/link/AgentSkills.h"
#include "engine/link/CommandLineLink.h"
#include "engine/core/FileUtil.h"
#include "engine/link/MarkedBlock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;
using namespace sorvik::engine;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary tree, with the engine under app/ and so outside home. State
// passes from one step to the next through the files on disk, not through a kept link object.
class CommandLineLinkTest : public ::testing::Test
{
protected:
    CommandLineLinkTest()
    {
        home = dir.mkdir("home");
        engine = dir.write("app/libexec/disk-sorvik/sorvik", "#!/bin/sh\n");
    }

    // Builds a new object per call, so a later check or unlink has to work from what the disk
    // shows. The default search path lacks ~/.local/bin, which is what makes link() add a profile
    // block.
    CommandLineLink makeLink(std::string shell = "/bin/bash", std::string searchPath = "/usr/bin:/bin") const
    {
        return CommandLineLink({home, home / ".config", std::move(shell), std::move(searchPath), "", engine});
    }

    // Reads the text stored in the link without resolving it, so a dangling link can be compared
    // too. It throws if the path is not a symlink.
    std::string linkTarget() const { return fs::read_symlink(home / ".local/bin/sorvik").string(); }

    test::TempDir dir;
    fs::path home;
    fs::path engine;
    std::vector<ErrorEntry> errors;
};

} // namespace

TEST_F(CommandLineLinkTest, FreshHomeGetsLinkAndOneProfileBlock)
{
    const std::string before = "alias ll='ls -l'\n";
    dir.write("home/.bashrc", before);

    EXPECT_EQ(makeLink().check()["status"], "not_installed");
    const Json cli = makeLink().link(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(cli["status"], "installed");
    EXPECT_EQ(cli["profile"]["state"], "added");
    // True although the search path passed in lacks ~/.local/bin: the profile block just added
    // counts.
    EXPECT_EQ(cli["on_path"], true);
    EXPECT_EQ(linkTarget(), engine.string());

    // Linking again changes nothing and reports the block as present.
    const Json again = makeLink().link(errors);
    EXPECT_EQ(again["status"], "installed");
    EXPECT_EQ(again["profile"]["state"], "present");
    const std::string profile = test::readFile(home / ".bashrc");
    // Equal first and last positions rule out a second begin marker after linking twice.
    EXPECT_EQ(profile.find(CommandLineLink::kProfileBegin), profile.rfind(CommandLineLink::kProfileBegin));
    // rfind with position 0 can match only at the very start, so this is a starts-with test: the
    // user's alias must still come first.
    EXPECT_EQ(profile.rfind(before, 0), 0u);
}

TEST_F(CommandLineLinkTest, ProfileUntouchedWhenShellAlreadySearchesLocalBin)
{
    const Json cli = makeLink("/bin/bash", "/usr/bin:" + (home / ".local/bin").string()).link(errors);
    EXPECT_EQ(cli["status"], "installed");
    EXPECT_FALSE(cli.contains("profile"));
    EXPECT_FALSE(fs::exists(home / ".bashrc"));
}

TEST_F(CommandLineLinkTest, ForeignFileAndForeignLinkAreLeftAlone)
{
    dir.write("home/.local/bin/sorvik", "someone else's script\n");
    Json cli = makeLink().link(errors);
    EXPECT_EQ(cli["status"], "conflict");
    makeLink().unlink(errors);
    EXPECT_EQ(test::readFile(home / ".local/bin/sorvik"), "someone else's script\n");

    // The path has to be free first, since create_symlink throws when something already stands
    // there.
    fs::remove(home / ".local/bin/sorvik");
    const fs::path other = dir.write("bin/other-tool", "x");
    fs::create_symlink(other, home / ".local/bin/sorvik");
    cli = makeLink().link(errors);
    EXPECT_EQ(cli["status"], "installed_other");
    // The link's existing target is reported, and unlink must then leave it in place, as it does
    // not lead to this engine.
    EXPECT_EQ(cli["target"]["display"], other.string());
    makeLink().unlink(errors);
    EXPECT_EQ(linkTarget(), other.string());
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommandLineLinkTest, DanglingLinkToAGoneEngineIsReplaced)
{
    // Nothing is ever created at this path, so the link made from it dangles from the start.
    const std::string gone = (dir.path() / "old/libexec/disk-sorvik/sorvik").string();
    fs::create_directories(home / ".local/bin");
    fs::create_symlink(gone, home / ".local/bin/sorvik");
    EXPECT_EQ(makeLink().check()["status"], "broken");

    const Json cli = makeLink().link(errors);
    EXPECT_EQ(cli["status"], "installed");
    EXPECT_EQ(cli["replaced_from"]["display"], gone);
    EXPECT_EQ(linkTarget(), engine.string());
}

TEST_F(CommandLineLinkTest, SymlinkedProfileKeepsItsLinkAndForeignTextSurvivesRemoval)
{
    const std::string mine = "# my zsh setup\nsetopt autocd\n";
    const fs::path real = dir.write("dotfiles/zshrc", mine);
    fs::create_symlink(real, home / ".zshrc");

    const Json cli = makeLink("/usr/bin/zsh").link(errors);
    EXPECT_EQ(cli["profile"]["state"], "added");
    // Renaming a new file over the profile path would turn the link into a regular file and cut it
    // off from dotfiles/zshrc.
    EXPECT_TRUE(fs::is_symlink(home / ".zshrc"));
    EXPECT_NE(test::readFile(real).find("export PATH=\"$HOME/.local/bin:$PATH\""), std::string::npos);

    // The user adds text after our block; removal takes out exactly our block.
    std::string edited = test::readFile(real) + "alias g=git\n";
    dir.write("dotfiles/zshrc", edited);
    const Json removed = makeLink("/usr/bin/zsh").unlink(errors);
    EXPECT_EQ(removed["status"], "not_installed");
    EXPECT_EQ(removed["profile"]["state"], "removed");
    EXPECT_TRUE(fs::is_symlink(home / ".zshrc"));
    // The block sat between these two pieces, so they must join again with no blank line or marker
    // left over.
    EXPECT_EQ(test::readFile(real), mine + "alias g=git\n");
    EXPECT_FALSE(fs::exists(home / ".local/bin/sorvik"));
    EXPECT_TRUE(errors.empty());
}

// A `sorvik` on the command path that runs this engine (the package's /usr/bin/sorvik, a link to the
// engine in libexec) is the command already: nothing is linked, no profile is touched, and turning the
// link off leaves that command alone. Another `sorvik` earlier on the path is not taken for it, and a
// link the user made in ~/.local/bin is still reported as that link.
TEST_F(CommandLineLinkTest, ACommandOnThePathThatRunsThisEngineNeedsNoLink)
{
    ASSERT_EQ(::chmod(engine.c_str(), 0755), 0);
    const fs::path bin = dir.mkdir("usr/bin");
    // A relative target resolves from the link's own directory: usr/bin/../../app leads to app/ in
    // the temporary tree.
    fs::create_symlink("../../app/libexec/disk-sorvik/sorvik", bin / "sorvik");
    const fs::path other = dir.write("other/sorvik", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    // The unrelated command comes first, so the lookup has to compare what each candidate runs and
    // go on past this one.
    const std::string searchPath = other.parent_path().string() + ":" + bin.string();

    EXPECT_EQ(makeLink("/bin/bash", searchPath).check()["path"]["display"], (bin / "sorvik").string());
    const Json cli = makeLink("/bin/bash", searchPath).link(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(cli["status"], "installed");
    EXPECT_EQ(cli["path"]["display"], (bin / "sorvik").string());
    EXPECT_EQ(cli["on_path"], true);
    EXPECT_EQ(cli["target"]["display"], fs::path(engine).lexically_normal().string())
        << "where the package's relative link leads";
    EXPECT_FALSE(cli.contains("profile"));
    EXPECT_TRUE(makeLink("/bin/bash", searchPath).namesOtherCommand(cli));
    // symlink_status looks at the link itself, so a dangling link left here would be noticed as
    // well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".local/bin/sorvik")));
    EXPECT_FALSE(fs::exists(home / ".bashrc"));

    const Json removed = makeLink("/bin/bash", searchPath).unlink(errors);
    EXPECT_TRUE(errors.empty());
    // Still installed after unlink, because the command in usr/bin keeps running this engine.
    EXPECT_EQ(removed["status"], "installed");
    EXPECT_TRUE(fs::is_symlink(bin / "sorvik"));

    // With the default search path the usr/bin command is not found, so this call does create the
    // link in ~/.local/bin.
    makeLink().link(errors);
    const Json own = makeLink("/bin/bash", searchPath).check();
    EXPECT_EQ(own["path"]["display"], (home / ".local/bin/sorvik").string());
    EXPECT_FALSE(makeLink("/bin/bash", searchPath).namesOtherCommand(own));
}

TEST(MarkedBlock, AddAndRemoveRestoreTheText)
{
    const MarkedBlock block{"# begin", "# end"};
    // Covers empty text and text that already ends in a blank line; removal must not take that
    // user's blank line along with the block.
    for (const std::string text : {"", "a\n", "a\n\n", "a\nb\n"}) {
        SCOPED_TRACE(text);
        const std::string with = block.appendTo(text, "line\n");
        EXPECT_EQ(block.bodyIn(with), "line\n");
        EXPECT_EQ(block.removeFrom(with), text);
    }
    // An unfinished block is not ours to remove.
    EXPECT_FALSE(block.removeFrom("x\n# begin\nline\n").has_value());
    // Markers must be whole lines.
    EXPECT_FALSE(block.bodyIn("x # begin\nline\n# end\n").has_value());
}

TEST(AgentSkills, InstallsOwnSkillOnlyAndRemovesOnlyWhatItWrote)
{
    test::TempDir dir;
    const fs::path home = dir.mkdir("home");
    dir.mkdir("home/.claude");
    dir.write("home/.gemini/skills/sorvik/SKILL.md", "my own skill\n");
    dir.write("home/.codex/AGENTS.md", "# My rules\nBe brief.\n");
    const AgentSkills skills(home);
    std::vector<ErrorEntry> errors;

    // One unknown name adds an error but does not stop the others. The foreign gemini skill is
    // passed over without an error, hence a count of exactly one.
    skills.install({"claude", "gemini", "codex", "nobody"}, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "unknown_agent");

    const Json all = skills.describeAll();
    // A missing name gives a null value, so a lookup in it compares unequal and fails the
    // expectation instead of throwing.
    auto agent = [&](const std::string &name) {
        for (const auto &a : all)
            if (a["name"] == name)
                return a;
        return Json();
    };
    EXPECT_EQ(agent("claude")["present"], true);
    EXPECT_EQ(agent("claude")["skill"], "current");
    EXPECT_EQ(agent("gemini")["skill"], "other");
    EXPECT_EQ(test::readFile(home / ".gemini/skills/sorvik/SKILL.md"), "my own skill\n");
    EXPECT_EQ(agent("codex")["instructions"], "current");
    EXPECT_EQ(agent("cursor")["present"], false);

    // The unknown_agent entry from the install would otherwise make the emptiness check below
    // fail.
    errors.clear();
    skills.remove({"claude", "gemini", "codex"}, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(home / ".claude/skills/sorvik"));
    EXPECT_EQ(test::readFile(home / ".gemini/skills/sorvik/SKILL.md"), "my own skill\n");
    EXPECT_EQ(test::readFile(home / ".codex/AGENTS.md"), "# My rules\nBe brief.\n");
}

// A file we create gets what the user's umask allows; a file we replace keeps its own mode.
TEST(WriteFileAtomically, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    test::TempDir dir;
    const fs::path existing = dir.write("existing", "old\n");
    ::chmod(existing.c_str(), 0640);
    // The umask belongs to the whole process, so it is restored before any assertion can leave the
    // test early; the results wait in the two bools. Under 077 a file requested as 0666 becomes
    // 0600, while the replaced one must keep 0640, group read included.
    const mode_t saved = ::umask(077);
    const bool wroteNew = writeFileAtomically(dir / "new", "new\n");
    const bool wroteOld = writeFileAtomically(existing, "replaced\n");
    ::umask(saved);
    ASSERT_TRUE(wroteNew && wroteOld);

    struct stat st{};
    ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readFile(existing), "replaced\n");
}

// Runs body where a file made unreadable stays unreadable: as the user "nobody", owning the home, in a
// child process when the tests run as root (root reads everything), else here. True when body returned true.
bool runWhereUnreadable(const fs::path &top, const fs::path &home, const std::function<bool()> &body)
{
    if (::geteuid() != 0)
        return body();
    ::chmod(top.c_str(), 0755);
    // Ownership is handed over while still root, since the child cannot do it after dropping its
    // rights. As owner, the child may then chmod these files. lchown changes a link itself, not
    // its target.
    for (const auto &entry : fs::recursive_directory_iterator(home))
        (void)::lchown(entry.path().c_str(), 65534, 65534);
    (void)::chown(home.c_str(), 65534, 65534);
    const pid_t child = ::fork();
    // The group goes first, because after setuid the process may no longer change it. _exit skips
    // destructors and exit handlers, so the child does not delete the temporary tree the parent
    // still uses.
    if (child == 0)
        ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && body() ? 0 : 1);
    int status = 0;
    // A failed fork, a child killed by a signal and a nonzero exit all count as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A profile or instructions file that exists but cannot be read is not ours to rewrite: writing our
// block into an empty text would replace everything the user had in it.
TEST_F(CommandLineLinkTest, UnreadableFilesAreNeverReplaced)
{
    const std::string mine = "export SECRET_TOKEN=1\n";
    const fs::path profile = dir.write("home/.bashrc", mine);
    const fs::path agents = dir.write("home/.codex/AGENTS.md", mine);
    // In a forked child, changes to captured variables and failed expectations never reach the
    // parent, so the body keeps its own error lists and folds its checks into one bool.
    const bool reported = runWhereUnreadable(dir.path(), home, [&] {
        if (::chmod(profile.c_str(), 0) != 0 || ::chmod(agents.c_str(), 0) != 0)
            return false;
        std::vector<ErrorEntry> linkErrors, skillErrors;
        const Json cli = makeLink().link(linkErrors);
        AgentSkills(home).install({"codex"}, skillErrors);
        // The link itself still succeeds; the unreadable profile shows up as a separate error
        // beside the installed status.
        return cli["status"] == "installed" && linkErrors.size() == 1 && linkErrors[0].code == "profile_failed"
               && skillErrors.size() == 1 && skillErrors[0].code == "write_failed";
    });
    ::chmod(profile.c_str(), 0600);
    ::chmod(agents.c_str(), 0600);
    EXPECT_TRUE(reported);
    EXPECT_EQ(test::readFile(profile), mine);
    EXPECT_EQ(test::readFile(agents), mine);
}
