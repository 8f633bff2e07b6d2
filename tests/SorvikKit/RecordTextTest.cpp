/*
 * Pins the exact texts for byte counts, grouped numbers, paths shortened to the home folder and
 * last path components.
 */
#include "SorvikKit/RecordText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace sorvik;

TEST(RecordText, Bytes)
{
    // Units step by 1000, with no decimals for KB, up to one for MB and two from GB on. Rounding
    // can move a value to the next unit: 999,500 would be 1000 KB and so reads 1 MB. The largest
    // 64-bit count, about 18.4 EB, is capped at the signed maximum.
    const std::pair<std::uint64_t, const char *> cases[] = {
        { 0, "0 bytes" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 1500, "2 KB" },
        { 999'499, "999 KB" },
        { 999'500, "1 MB" },
        { 1'000'000, "1 MB" },
        { 1'250'000, "1.3 MB" },
        { 12'345'678, "12.3 MB" },
        { 100'000'000, "100 MB" },
        { 999'950'000, "1 GB" },
        { 1'000'000'000, "1 GB" },
        { 2'340'000'000, "2.34 GB" },
        { 4'831'838'208, "4.83 GB" },
        { 1'005'000'000, "1.01 GB" },
        { 1'500'000'000'000, "1.5 TB" },
        { 5'000'000'000'000'000'000u, "5 EB" },
        { std::numeric_limits<std::uint64_t>::max(), "9.22 EB" },
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(recordtext::bytes(count), text) << count;
}

TEST(RecordText, NumbersAndPaths)
{
    EXPECT_EQ(recordtext::number(0), "0");
    EXPECT_EQ(recordtext::number(999), "999");
    EXPECT_EQ(recordtext::number(4210), "4,210");
    EXPECT_EQ(recordtext::number(1'234'567), "1,234,567");

    EXPECT_EQ(recordtext::tildePath("/home/ann", "/home/ann"), "~");
    EXPECT_EQ(recordtext::tildePath("/home/ann/.local/bin/sorvik", "/home/ann/"), "~/.local/bin/sorvik");
    // The home folder must match whole path components, so anna is not inside ann.
    EXPECT_EQ(recordtext::tildePath("/home/anna/x", "/home/ann"), "/home/anna/x");
    EXPECT_EQ(recordtext::tildePath("/etc/x", "/"), "/etc/x");

    EXPECT_EQ(recordtext::lastComponent("/a/b.jpg"), "b.jpg");
    EXPECT_EQ(recordtext::lastComponent("/a/b/"), "b");
    EXPECT_EQ(recordtext::lastComponent("/"), "/");
    EXPECT_EQ(recordtext::lastComponent("name"), "name");
}
