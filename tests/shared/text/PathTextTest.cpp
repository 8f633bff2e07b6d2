/*
 * Checks the shortening of home paths to a tilde and the picking of a path's last name.
 */
#include "shared/text/PathText.h"

#include <gtest/gtest.h>

using namespace sorvik;

TEST(PathText, TildeOnlyForTheHomeFolderAndInsideIt)
{
    EXPECT_EQ(PathText::tilde("/home/ann", "/home/ann"), "~");
    EXPECT_EQ(PathText::tilde("/home/ann/.local/bin/sorvik", "/home/ann/"), "~/.local/bin/sorvik");
    EXPECT_EQ(PathText::tilde("/home/anna/x", "/home/ann"), "/home/anna/x");
    // With the root as home nothing is shortened, or else any absolute path would begin with a
    // tilde.
    EXPECT_EQ(PathText::tilde("/etc/x", "/"), "/etc/x");
}

TEST(PathText, LastComponentIgnoresTrailingSlashes)
{
    // The root has no name and stands for itself.
    const std::pair<const char *, const char *> cases[] = {
        { "/home/ana/file.txt", "file.txt" },
        { "/home/ana/folder/", "folder" },
        { "/home//", "home" },
        { "/", "/" },
        { "name", "name" },
        { "", "" },
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(PathText::lastComponent(path), name) << path;
}
