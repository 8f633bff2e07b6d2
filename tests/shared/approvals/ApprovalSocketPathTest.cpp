/*
 * Pins down how a data folder is chosen from an environment, how that folder's text becomes a
 * socket file name, and how a private per-user folder is found to hold the socket. The steps
 * chain: the folder's text is hashed into the name, and the last test joins that name to the
 * runtime folder. The UserTempDir test works on real folders under a temporary root, and its
 * lookups build on one another, since each meets the modes and entries left by the steps before
 * it.
 */
#include "shared/approvals/ApprovalSocketPath.h"
#include "shared/ipc/UserTempDir.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvik;

TEST(ApprovalSocketPath, DataDirectory)
{
    const struct
    {
        Environment environment;
        // SORVIK_DATA_DIR comes back as written, trailing slash included, while paths built from
        // HOME or XDG_DATA_HOME lose the extra slash when joined. An empty variable counts as
        // unset and a relative XDG_DATA_HOME is skipped; with nothing usable left there is no
        // folder.
        std::optional<std::string> dir;
    } cases[] = {
        { { { "SORVIK_DATA_DIR", "/d/" }, { "HOME", "/h" } }, "/d/" },
        { { { "SORVIK_DATA_DIR", "" }, { "HOME", "/h" } }, "/h/.local/share/sorvik" },
        { { { "HOME", "/h/" } }, "/h/.local/share/sorvik" },
        { { { "XDG_DATA_HOME", "/x" }, { "HOME", "/h" } }, "/x/sorvik" },
        { { { "XDG_DATA_HOME", "/x/" } }, "/x/sorvik" },
        { { { "XDG_DATA_HOME", "relative" }, { "HOME", "/h" } }, "/h/.local/share/sorvik" },
        { { { "HOME", "" } }, std::nullopt },
        { {}, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApprovalSocketPath::dataDirectory(c.environment), c.dir);
}

TEST(ApprovalSocketPath, NameIsFnv1aOfTheExactText)
{
    // Published 64-bit FNV-1a test vectors.
    EXPECT_EQ(ApprovalSocketPath::fnv1a(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(ApprovalSocketPath::fnv1a("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(ApprovalSocketPath::fnv1a("foobar"), 0x85944171f73967e8ull);

    EXPECT_EQ(ApprovalSocketPath::fileName("a"), "sorvik-af63dc4c8601ec8c.sock");
    // The hash takes the text as it stands, so two callers reach the same socket only if they
    // spell the folder alike, down to the trailing slash.
    EXPECT_NE(ApprovalSocketPath::fileName("/d"), ApprovalSocketPath::fileName("/d/"));
    // Leading zeros are kept: the name always has 16 digits.
    for (const char *dir : { "", "/", "/home/u/.local/share/sorvik" })
        EXPECT_EQ(ApprovalSocketPath::fileName(dir).size(), std::string("sorvik-.sock").size() + 16);
}

TEST(UserTempDir, PrefersAPrivateRuntimeFolderElseMakesOne)
{
    test::TempDir root;
    const uid_t uid = ::geteuid();
    const auto runtime = root.mkdir("runtime");
    ::chmod(runtime.c_str(), 0700);
    const std::string tmp = root.mkdir("tmp").string();
    const std::string fallback = tmp + "/sorvik-" + std::to_string(uid);

    EXPECT_EQ(UserTempDir::find({ { "XDG_RUNTIME_DIR", runtime.string() } }, uid, tmp), runtime.string());

    // An empty or missing runtime folder falls back; a runtime folder others can enter is not used. The
    // fallback is created private.
    EXPECT_EQ(UserTempDir::find({ { "XDG_RUNTIME_DIR", "" } }, uid, tmp), fallback);
    EXPECT_EQ(UserTempDir::find({ { "XDG_RUNTIME_DIR", (root / "gone").string() } }, uid, tmp), fallback);
    // The lookups above left the fallback on disk. Removing it makes the next lookup create it
    // anew, so the mode checked below is the one given at creation.
    ASSERT_EQ(::rmdir(fallback.c_str()), 0);
    ::chmod(runtime.c_str(), 0755);
    EXPECT_EQ(UserTempDir::find({ { "XDG_RUNTIME_DIR", runtime.string() } }, uid, tmp), fallback);
    struct stat st = {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(UserTempDir::find({}, uid, tmp), fallback);

    // A planted fallback (wrong mode, or a link to somewhere else) is refused, never repaired.
    ::chmod(fallback.c_str(), 0777);
    EXPECT_EQ(UserTempDir::find({}, uid, tmp), std::nullopt);
    ::rmdir(fallback.c_str());
    // The link's target goes back to 0700 before the lookup, so the refusal comes from the link
    // itself and not from the mode of the folder behind it.
    ASSERT_EQ(::symlink(runtime.c_str(), fallback.c_str()), 0);
    ::chmod(runtime.c_str(), 0700);
    EXPECT_EQ(UserTempDir::find({}, uid, tmp), std::nullopt);
    // A plain file where the fallback folder should be.
    ::unlink(fallback.c_str());
    root.write("tmp/sorvik-" + std::to_string(uid), "");
    EXPECT_EQ(UserTempDir::find({}, uid, tmp), std::nullopt);
    // Owned by someone else.
    EXPECT_EQ(UserTempDir::find({ { "XDG_RUNTIME_DIR", runtime.string() } }, uid + 1, tmp + "/missing"), std::nullopt);
}

TEST(ApprovalSocketPath, SocketPathJoinsFolderAndName)
{
    test::TempDir root;
    ::chmod(root.path().c_str(), 0700);
    // The root was set to 0700 first because a runtime folder that others can enter is passed
    // over, and the path would then start elsewhere.
    const Environment environment { { "XDG_RUNTIME_DIR", root.path().string() } };
    EXPECT_EQ(ApprovalSocketPath::socketPath("/d", environment),
              (root.path() / ApprovalSocketPath::fileName("/d")).string());
}
