#include "engine/query/NameMatcher.h"

#include <gtest/gtest.h>

namespace sorvik::engine {
namespace {

using Ranges = std::vector<NameMatcher::Range>;

TEST(NameMatcher, EveryWordMustOccurAfterCaseFolding)
{
    const struct
    {
        std::vector<std::string> words;
        std::string name;
        bool matches;
        Ranges ranges;
    } cases[] = {
        { { "photo" }, "Holiday PHOTO.jpg", true, { { 8, 13 } } },
        { { "holiday", "jpg" }, "Holiday PHOTO.jpg", true, { { 0, 7 }, { 14, 17 } } },
        { { "holiday", "png" }, "Holiday PHOTO.jpg", false, {} },
        { { "photos" }, "photo", false, {} },
        // A name with other characters: ranges count scalars, not bytes.
        { { "cafe" }, "Caf\xC3\xA9 cafe.txt", true, { { 5, 9 } } },
        { { "\xC3\xA9t\xC3\xA9" }, "\xC3\x89T\xC3\x89 2024", true, { { 0, 3 } } },
        // The Kelvin sign folds to k, so an ASCII word can match a name that is not ASCII.
        { { "kilo" }, "\xE2\x84\xAAilo.bin", true, { { 0, 4 } } },
        // A word that is not ASCII never matches an ASCII name.
        { { "\xC3\xBC" }, "u.txt", false, {} },
        // A byte that is not UTF-8 is one replacement character of the display text.
        { { "x" },
          "a\xFF"
          "x",
          true,
          { { 2, 3 } } },
        { {}, "anything", true, {} },
    };
    for (const auto &c : cases) {
        NameMatcher matcher(c.words);
        EXPECT_EQ(matcher.match(c.name), c.matches) << c.name;
        Ranges ranges;
        EXPECT_EQ(matcher.match(c.name, &ranges), c.matches) << c.name;
        if (c.matches) {
            EXPECT_EQ(ranges, c.ranges) << c.name;
        }
    }
}

} // namespace
} // namespace sorvik::engine
