/*
 * Checks the rules that decide whether a program file may be run, and the file digest those rules
 * compare. Each case builds a fresh install tree, records the digest while the file is intact,
 * makes one change and then opens and checks the file. A refusal is a text, and no text means
 * accepted. Opening and checking are separate steps on one descriptor, so the last tests put a
 * link in place before the first step and swap the file between the two.
 */
#include "shared/process/ExecutableCheck.h"
#include "shared/process/FileDigest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

// Any owner that is neither root nor the user running the test would do here.
constexpr uid_t kNobody = 65534;

// <temp>/prefix/libexec/engine, folders 0755, the file 0755 and ours.
struct Install
{
    // The members are initialised in this order, and those below create their paths inside root,
    // so it must stay first.
    test::TempDir root;
    fs::path prefix = root.mkdir("prefix");
    fs::path folder = root.mkdir("prefix/libexec");
    fs::path engine = root.write("prefix/libexec/engine", "#!/bin/sh\necho engine\n");
    ExecutableCheck::Rules rules;

    // The modes are set with chmod because the umask does not affect it, which gives the same
    // starting point everywhere. The digest is taken once, so a later change to the file no longer
    // matches the rules.
    Install()
    {
        ::chmod(prefix.c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
        ::chmod(engine.c_str(), 0755);
        const int fd = ::open(engine.c_str(), O_RDONLY);
        rules.sha256 = FileDigest::sha256(fd).value_or("");
        ::close(fd);
    }

    // A failed open is returned as a text too, so a case counts as refused whichever of the two
    // steps stops it.
    std::optional<std::string> check() const
    {
        const int fd = ExecutableCheck::open(engine);
        if (fd < 0)
            return std::string("cannot open: ") + std::strerror(errno);
        auto refused = ExecutableCheck::refusal(fd, engine, rules);
        ::close(fd);
        return refused;
    }
};

} // namespace

TEST(FileDigest, HashesTheWholeFileFromItsStart)
{
    test::TempDir dir;
    const auto abc = dir.write("abc", "abc");
    const int fd = ::open(abc.c_str(), O_RDONLY);
    char skip;
    // The offset is now 1, so hashing from there would cover only "bc"; the digest below is that
    // of "abc".
    ASSERT_EQ(::read(fd, &skip, 1), 1); // a moved offset does not change what is hashed
    EXPECT_EQ(FileDigest::sha256(fd), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    ::close(fd);
    EXPECT_EQ(FileDigest::sha256(-1), std::nullopt);
}

TEST(ExecutableCheck, RefusesFilesOthersCouldHaveChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(Install &)> change;
        bool accepted;
        // Set for cases that need a folder owned by root or give a path to another user, which
        // takes root.
        bool needsRoot = false;
    };
    // In a sticky folder only root and the owners of the folder or of the entry can rename or
    // delete the entry. Root's sticky folder is therefore accepted with mode 01777, while another
    // user's is refused because that user could swap the file.
    const std::vector<Case> cases = {
        { "untouched", [](Install &) {}, true },
        { "one byte changed",
          [](Install &i) {
              std::fstream f(i.engine, std::ios::in | std::ios::out | std::ios::binary);
              // The first line takes bytes 0 to 9, so byte 12 is the "h" of "echo". Size and mode
              // stay the same and only the digest gives the change away.
              f.seekp(12);
              f.put('E');
          },
          false },
        { "group-writable file", [](Install &i) { ::chmod(i.engine.c_str(), 0775); }, false },
        { "other-writable file", [](Install &i) { ::chmod(i.engine.c_str(), 0757); }, false },
        { "group-writable folder", [](Install &i) { ::chmod(i.folder.c_str(), 0775); }, false },
        { "other-writable folder two levels up", [](Install &i) { ::chmod(i.prefix.c_str(), 0757); }, false },
        { "not a regular file",
          [](Install &i) {
              fs::remove(i.engine);
              ::mkfifo(i.engine.c_str(), 0755); // opening it must not wait for a writer
          },
          false },
        { "sticky world-writable folder of root", [](Install &i) { ::chmod(i.folder.c_str(), 01777); }, true, true },
        { "sticky world-writable folder of another user",
          [](Install &i) {
              ::chmod(i.folder.c_str(), 01777);
              [[maybe_unused]] int r = ::chown(i.folder.c_str(), kNobody, kNobody);
          },
          false, true },
        { "file of another user",
          [](Install &i) { [[maybe_unused]] int r = ::chown(i.engine.c_str(), kNobody, kNobody); }, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // A new tree for each case keeps one change from showing up in the next.
        Install install;
        c.change(install);
        const auto refused = install.check();
        EXPECT_EQ(!refused, c.accepted) << refused.value_or("accepted");
    }
}

TEST(ExecutableCheck, NeverFollowsALinkInPlaceOfTheFile)
{
    Install install;
    // The link's target has the same contents as the original, so a digest check that followed the
    // link would find nothing wrong.
    const auto real = install.root.write("real-engine", "#!/bin/sh\necho engine\n");
    fs::remove(install.engine);
    fs::create_symlink(real, install.engine);
    EXPECT_LT(ExecutableCheck::open(install.engine), 0);
    // ELOOP sets a refused link apart from a file that is simply missing, which would give ENOENT.
    EXPECT_EQ(errno, ELOOP);
}

TEST(ExecutableCheck, RefusesAFileReplacedAfterItWasOpened)
{
    // The folder checks count for the file held open only while the path still names that file.
    Install install;
    const int fd = ExecutableCheck::open(install.engine);
    ASSERT_GE(fd, 0);
    // The replacement holds the same bytes and fd still reads the old file, so the digest cannot
    // tell that the path now names another one.
    const auto other = install.root.write("prefix/libexec/other", "#!/bin/sh\necho engine\n");
    fs::rename(other, install.engine);
    EXPECT_TRUE(ExecutableCheck::refusal(fd, install.engine, install.rules));
    ::close(fd);
}
