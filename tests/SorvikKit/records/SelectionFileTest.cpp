// Selection files: private, exact bytes, never written through a link or over an existing file, in the
// per-user temporary folder.

#include "SorvikKit/records/SelectionFile.h"
#include "shared/approvals/ApprovalSocketPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask keeps the
// setuid, setgid and sticky bits, which the runtime folder test below needs to tell 01700 and
// 02700 from 0700.
mode_t modeOf(const fs::path &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(SelectionFile, ContentIsCompactJsonWithPlainSlashes)
{
    // Slashes stay bare, while quotes, backslashes and control characters are escaped. An empty
    // list still gives a valid array, "[]".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        { {}, "[]" },
        { { "/usr/share/applications/org.gnome.Photos.desktop", "/var/cache/" },
          R"(["/usr/share/applications/org.gnome.Photos.desktop","/var/cache/"])" },
        { { "/home/ana/say \"hi\"\\now" }, R"(["/home/ana/say \"hi\"\\now"])" },
        { { "/home/ana/line\nbreak\ttab" }, R"(["/home/ana/line\nbreak\ttab"])" },
        { { "/home/ana/Caf\u00e9 \U0001F600" }, "[\"/home/ana/Caf\u00e9 \U0001F600\"]" }, // UTF-8, not \u escapes
    };
    test::TempDir dir;
    for (const auto &[paths, bytes] : cases) {
        const fs::path file = SelectionFile::write(paths, dir.path());
        EXPECT_EQ(test::readFile(file), bytes);
        EXPECT_EQ(modeOf(file), 0600u);
    }
}

TEST(SelectionFile, PrivateEvenUnderAPermissiveUmask)
{
    test::TempDir dir;
    // With a umask of 0 the system takes no permission bits away, so 0600 can only come from the
    // mode the writer itself sets.
    const mode_t old = ::umask(0);
    const fs::path file = SelectionFile::write({ "/a" }, dir.path());
    ::umask(old);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(SelectionFile, FreshNameEveryCall)
{
    test::TempDir dir;
    const fs::path a = SelectionFile::write({ "/a" }, dir.path());
    const fs::path b = SelectionFile::write({ "/a" }, dir.path());
    EXPECT_NE(a, b);
    // The name ends in an upper-case version 4 UUID: the third group starts with 4 and the fourth
    // with 8, 9, A or B.
    const std::regex name(
        "DiskSorvik-selection-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.json");
    EXPECT_TRUE(std::regex_match(a.filename().string(), name)) << a;
    EXPECT_EQ(a.parent_path(), dir.path());

    SelectionFile::remove(a);
    EXPECT_FALSE(fs::exists(a));
    SelectionFile::remove(a); // a second removal is harmless
}

TEST(SelectionFile, RefusesAMissingFolder)
{
    test::TempDir dir;
    // Caught by hand because the error's contents matter: its path names the file that was to be
    // created, not just the missing folder.
    try {
        SelectionFile::write({ "/a" }, dir / "missing");
        FAIL() << "wrote into a missing folder";
    } catch (const SelectionFile::WriteError &e) {
        EXPECT_EQ(e.path().parent_path(), dir / "missing");
        EXPECT_TRUE(e.path().filename().string().starts_with(SelectionFile::kPrefix));
    }
}

TEST(SelectionFile, NeverWritesOverAFileOrThroughALink)
{
    test::TempDir dir;
    const fs::path existing = dir.write("taken.json", "keep me");
    const fs::path target = dir.write("target.json", "keep me too");
    const fs::path link = dir / "link.json";
    fs::create_symlink(target, link);
    // A dangling link is the subtle case: a check that follows links finds nothing there, and an
    // ordinary create would then make the file it points to.
    const fs::path dangling = dir / "dangling.json";
    fs::create_symlink(dir / "nowhere.json", dangling);

    for (const fs::path &file : { existing, link, dangling }) {
        SCOPED_TRACE(file);
        EXPECT_THROW(SelectionFile::writeFile({ "/a" }, file), SelectionFile::WriteError);
    }
    // The exception alone does not prove that nothing was touched, so the contents and the missing
    // link target are checked too.
    EXPECT_EQ(test::readFile(existing), "keep me");
    EXPECT_EQ(test::readFile(target), "keep me too");
    EXPECT_FALSE(fs::exists(dir / "nowhere.json"));
}

TEST(SelectionFile, RefusesTextThatIsNotUtf8WithoutLeavingAFile)
{
    test::TempDir dir;
    // The byte 0xFF never occurs in UTF-8, so the path cannot be put into JSON text; the folder
    // must stay empty, without even a zero-length file.
    EXPECT_THROW(SelectionFile::write({ std::string("/a\xff") }, dir.path()), SelectionFile::WriteError);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The engine finds the selection file's folder with the same check the approval socket uses: a runtime
// folder with any extra mode bit is not private enough for either.
TEST(SelectionFile, LandsInTheFolderTheApprovalSocketUses)
{
    test::TempDir dir;
    const fs::path runtime = dir.mkdir("run");
    const Environment environment { { "XDG_RUNTIME_DIR", runtime.string() } };
    // Only exactly 0700 qualifies. 0750 opens the folder to the group, while 01700 and 02700 give
    // nobody else access but add the sticky or setgid bit.
    const std::pair<mode_t, bool> cases[] = { { 0700, true }, { 0750, false }, { 01700, false }, { 02700, false } };
    for (const auto &[mode, usesRuntime] : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
        ASSERT_EQ(::chmod(runtime.c_str(), mode), 0);
        // A successful chmod may still drop the setgid bit, for example when the caller is not in
        // the folder's group, and the 02700 case would then test plain 0700.
        ASSERT_EQ(modeOf(runtime), mode);
        const auto socket = ApprovalSocketPath::socketPath("/data", environment);
        ASSERT_TRUE(socket);
        const fs::path file = SelectionFile::write({ "/a" }, environment);
        // Holds for every mode, including those where both sides turn away from the runtime folder
        // and have to agree on the same fallback.
        EXPECT_EQ(file.parent_path(), fs::path(*socket).parent_path());
        EXPECT_EQ(file.parent_path() == runtime, usesRuntime);
        SelectionFile::remove(file);
    }
}
