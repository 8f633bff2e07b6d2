/*
 * Pins the widget's colours in both looks, so that a changed value shows up as a failure naming
 * its role or rank. One test compares the named fields and the ranked list with literal RGB
 * values; the other checks how rank() maps an arbitrary number onto that list. Neither draws
 * anything, so no application object is set up.
 */
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

// QColor::rgb() carries an alpha of 0xFF in its top byte; masking it off lets the tables hold
// plain RRGGBB values. Opacity is therefore checked separately.
QRgb rgb(const QColor &color)
{
    return color.rgb() & 0xFFFFFF;
}

TEST(WidgetPalette, EveryRoleHasItsLightAndDarkValue)
{
    struct Role
    {
        const char *name;
        // A pointer to member, so one loop can read the same role from both palettes.
        QColor WidgetPalette::*field;
        QRgb light;
        QRgb dark;
    };
    const Role roles[] = {
        { "canvas", &WidgetPalette::canvas, 0xFFF7E0, 0x1D1912 },
        { "canvasLine", &WidgetPalette::canvasLine, 0xF0E2BC, 0x3A3224 },
        { "hidden", &WidgetPalette::hidden, 0xD8CFBC, 0x4A4337 },
        { "other", &WidgetPalette::other, 0xC9C0AC, 0x5A5244 },
        { "blue", &WidgetPalette::blue, 0x0071ED, 0x248DFF },
        { "orange", &WidgetPalette::orange, 0xED8B00, 0xFFA424 },
        { "segment", &WidgetPalette::segment, 0xF2E4BE, 0x2A241A },
        { "control", &WidgetPalette::control, 0xFFFFFF, 0x2E281D },
        { "increase", &WidgetPalette::increase, 0xA85F00, 0xFFB54D },
        { "decrease", &WidgetPalette::decrease, 0x23784A, 0x5FD08F },
    };
    const WidgetPalette light(Look::light);
    const WidgetPalette dark(Look::dark);
    for (const Role &role : roles) {
        EXPECT_EQ(rgb(light.*role.field), role.light) << role.name;
        EXPECT_EQ(rgb(dark.*role.field), role.dark) << role.name;
        EXPECT_EQ((light.*role.field).alpha(), 255) << role.name;
    }
    const QRgb rankedLight[] = { 0x0071ED, 0xED8B00, 0xEDBE00, 0x5B6FB0, 0x8A6FDB, 0x1BA0A8,
                                 0xA4508F, 0x9C7A54, 0x6CB4FF, 0x6B8E23, 0x8C8577, 0xB5AD9C };
    const QRgb rankedDark[] = { 0x248DFF, 0xFFA424, 0xFFD324, 0x8597D6, 0xA48CF0, 0x3CC4CC,
                                0xCF7DB9, 0xB89670, 0x8CC4FF, 0x8DB33A, 0x9A9384, 0x6E685C };
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(rgb(light.ranked[i]), rankedLight[i]) << i;
        EXPECT_EQ(rgb(dark.ranked[i]), rankedDark[i]) << i;
    }
}

// Ranks wrap around the 12 colours in both directions. C++'s % keeps the sign, so -1 % 12 is -1
// and needs shifting to 11; likewise -13 lands on 11. 1,000,003 is 12 * 83,333 + 7, hence position
// 7.
TEST(WidgetPalette, AnyRankLandsInTheList)
{
    const struct
    {
        std::int64_t rank;
        std::size_t position;
    } cases[] = { { 0, 0 },   { 1, 1 },   { 11, 11 }, { 12, 0 },   { 13, 1 },
                  { 23, 11 }, { -1, 11 }, { -12, 0 }, { -13, 11 }, { 1'000'003, 7 } };
    for (const Look look : { Look::light, Look::dark }) {
        const WidgetPalette palette(look);
        for (const auto &c : cases)
            EXPECT_EQ(palette.rank(c.rank), palette.ranked[c.position]) << c.rank;
        EXPECT_EQ(palette.rank(0), palette.blue);
        EXPECT_EQ(palette.rank(1), palette.orange);
    }
}

} // namespace
} // namespace sorvik
