/*
 * Checks how path bytes become displayable text with a flag for loss, and how a mount table is
 * parsed into entries that are then searched for the mount holding a path.
 */
#include "engine/core/PathValue.h"
#include "engine/scan/Volumes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvik::engine {
namespace {

TEST(PathValue, InvalidUtf8BecomesReplacementAndLossy)
{
    // In the invalid cases each bad byte gets its own U+FFFD, so the three bytes of a surrogate
    // give three. Some literals are split before "b" because a hex escape would otherwise take
    // that letter as another digit.
    const struct
    {
        std::string bytes;
        std::string display;
        bool lossy;
    } cases[] = {
        { "/home/me/Ünïcode ✓ 🎉", "/home/me/Ünïcode ✓ 🎉", false },
        { "", "", false },
        { "a\xff"
          "b",
          "a\xEF\xBF\xBD"
          "b",
          true },
        { "\xC3", "\xEF\xBF\xBD", true }, // cut sequence
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", true }, // overlong '/'
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true }, // a surrogate
        { "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true }, // above U+10FFFF
        // A real U+FFFD cannot be told from one a conversion put there: lossy alike.
        { "a\xEF\xBF\xBD"
          "b",
          "a\xEF\xBF\xBD"
          "b",
          true },
    };
    for (const auto &c : cases) {
        const PathValue v = PathValue::fromBytes(c.bytes);
        EXPECT_EQ(v.display, c.display) << c.bytes;
        EXPECT_EQ(v.lossy, c.lossy) << c.bytes;
        // The display text is always valid JSON text.
        EXPECT_NO_THROW((void)v.toJson().dump());
    }
}

TEST(Volumes, MountinfoIsParsedAndUnescaped)
{
    test::TempDir dir;
    // The optional fields before the lone "-" number none, one or two here, so the file system
    // type has no fixed column. A space in a mount point is written as octal \040.
    const auto file = dir.write("mountinfo",
                                "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                "28 1 254:2 / / rw,relatime shared:1 - ext4 /dev/vda2 rw\n"
                                "40 28 254:3 / /home rw,relatime shared:2 master:1 - ext4 /dev/vda3 rw\n"
                                "41 40 254:4 / /home/me/My\\040Disk rw - vfat /dev/sdb1 rw\n");
    const auto mounts = Volumes::mounts(file.string());
    // Stops the test here on a wrong count, since the indexing below needs all four entries.
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[2].mountPoint, "/home");
    EXPECT_EQ(mounts[2].fsType, "ext4");
    EXPECT_EQ(mounts[2].source, "/dev/vda3");
    EXPECT_EQ(mounts[2].major, 254u);
    EXPECT_EQ(mounts[3].mountPoint, "/home/me/My Disk");
    EXPECT_EQ(Volumes::mountOf("/home/me/My Disk/x", mounts)->mountPoint, "/home/me/My Disk");
    // A shared prefix is not enough: "/homeless" begins with "/home" but is not inside it, so the
    // root mount holds it.
    EXPECT_EQ(Volumes::mountOf("/homeless", mounts)->mountPoint, "/");
    EXPECT_EQ(Volumes::mountOf("/home/me", mounts)->mountPoint, "/home");
    EXPECT_FALSE(Volumes::isDiskFileSystem("proc"));
    EXPECT_FALSE(Volumes::isDiskFileSystem("nfs4"));
    EXPECT_TRUE(Volumes::isDiskFileSystem("btrfs"));
    // Whatever the machine, the drive starts at the root and never lists pseudo file systems.
    const auto drive = Volumes::driveMountPoints(Volumes::mounts());
    // Must stop the test when empty, as front() on an empty container is undefined.
    ASSERT_FALSE(drive.empty());
    EXPECT_EQ(drive.front(), "/");
    EXPECT_EQ(std::count(drive.begin(), drive.end(), "/proc"), 0);
}

} // namespace
} // namespace sorvik::engine
