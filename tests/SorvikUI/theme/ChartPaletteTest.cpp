/*
 * Checks how chart segments get their colours and how one theme colour turns into a light or dark
 * value for a given widget. The first part builds segment lists, maps them to colours by id and
 * looks single ids up again, without any window. The second part resolves colours through widget
 * palettes, then sets a desktop's colour scheme and contrast by hand and waits for a card to take
 * the scheme over.
 */
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/theme/CardFrame.h"
#include "SorvikUI/theme/CardStyle.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/DesktopAppearance.h"
#include "tests/SorvikUI/KitTest.h"

#include <QTest>

using namespace sorvik;

namespace {

UsageSegment bucket(const std::string &id)
{
    return { id, UsageSegment::Kind::forBucket(id), id };
}

UsageSegment item(int n)
{
    return { "item:" + std::to_string(n), UsageSegment::Kind::forItem(n), {} };
}

UsageSegment hidden()
{
    return { "hidden", UsageSegment::Kind::hidden() };
}

UsageSegment other()
{
    return { "other", UsageSegment::Kind::other() };
}

ThemeColor category(std::size_t n)
{
    return ChartPalette::categories[n];
}

// One row of the table. expected lists just the ids worth checking, so a row may name fewer ids
// than it has segments.
struct PaletteCase
{
    const char *name;
    std::vector<UsageSegment> segments;
    std::vector<std::pair<std::string, ThemeColor>> expected;
};

TEST(ChartPaletteTest, ColoursFollowBucketPositionItemNumberAndFixedKinds)
{
    std::vector<UsageSegment> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(bucket("b" + std::to_string(i)));
    // Item 5 would take category 5, so under the id "apps" it shows whether the bucket listed
    // first, with category 0, keeps the id.
    UsageSegment itemNamedLikeBucket = item(5);
    itemNamedLikeBucket.id = "apps";

    const std::vector<PaletteCase> cases {
        { "buckets count apart from what lies between them",
          { bucket("apps"), item(0), hidden(), bucket("docs"), other(), bucket("media") },
          { { "apps", category(0) },
            { "item:0", category(0) },
            { "hidden", ChartPalette::hidden },
            { "docs", category(1) },
            { "other", ChartPalette::other },
            { "media", category(2) } } },
        { "a thirteenth bucket wraps to the first colour",
          thirteen,
          { { "b12", category(0) }, { "b11", category(11) } } },
        { "items take their number modulo twelve",
          { item(14), item(11) },
          { { "item:14", category(2) }, { "item:11", category(11) } } },
        { "the first of two equal ids wins", { bucket("apps"), itemNamedLikeBucket }, { { "apps", category(0) } } },
        { "a repeated bucket keeps its first position",
          { bucket("a"), bucket("b"), bucket("a") },
          { { "a", category(0) }, { "b", category(1) } } },
        { "no segments, no colours", {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto colors = ChartPalette::colors(c.segments);
        for (const auto &[id, color] : c.expected)
            EXPECT_EQ(ChartPalette::color(colors, id), color) << id;
    }
    // An id that was given no colour falls back to the colour of "other".
    EXPECT_EQ(ChartPalette::color(ChartPalette::colors({ bucket("apps") }), "unknown"), ChartPalette::other);
}

class ThemeLookTest : public test::KitTest
{
};

TEST_F(ThemeLookTest, LightAndDarkWindowsResolveOneColourToItsTwoValuesAtOnce)
{
    QWidget light;
    QWidget dark;
    light.setPalette(Theme::palette(Look::light));
    dark.setPalette(Theme::palette(Look::dark));
    EXPECT_EQ(Theme::ink.resolve(&light), QColor(43, 33, 18));
    EXPECT_EQ(Theme::ink.resolve(&dark), QColor(245, 238, 219));
    // A QColor built from a plain RGB number is opaque, so this compares alpha as well as the
    // three channels.
    EXPECT_EQ(ChartPalette::categories[11].resolve(&dark), QColor(0x6E685C));

    // A palette that is neither of ours resolves by how dark its window is.
    QPalette foreign;
    foreign.setColor(QPalette::Window, QColor(20, 20, 40));
    EXPECT_EQ(lookOf(foreign), Look::dark);
    EXPECT_EQ(lookOf(static_cast<QWidget *>(nullptr)), Look::light);
}

TEST_F(ThemeLookTest, DesktopContrastReachesTheCardsAndLooksFollowTheAppPalette)
{
    platform::DesktopAppearance desktop;
    // Declared after desktop, so it is destroyed first and never outlives the object it was built
    // on.
    AppLook look(desktop);
    // The automatic choice lets the desktop decide, which the scheme changes below rely on.
    look.setChoice(AppearanceSetting::automatic);
    EXPECT_FALSE(LookOptions::increasedContrast());
    desktop.setHighContrast(true);
    EXPECT_TRUE(LookOptions::increasedContrast());
    EXPECT_EQ(CardStyle::borderWidth(LookOptions::increasedContrast()), 2);

    // A widget without a palette of its own follows the app's look.
    CardFrame card;
    const auto cardShows = [&card](std::uint32_t rgb) {
        // The new palette may arrive only through the event loop, so this keeps processing events
        // until the colour matches, for at most five seconds.
        return QTest::qWaitFor([&] { return Theme::canvasRaised.resolve(&card) == QColor::fromRgb(rgb); }, 5000);
    };
    desktop.setColorScheme(platform::ColorScheme::dark);
    EXPECT_TRUE(cardShows(Theme::canvasRaised.dark));
    desktop.setHighContrast(false);
    // No preference counts as light, so the card has to leave the dark look again.
    desktop.setColorScheme(platform::ColorScheme::noPreference);
    EXPECT_TRUE(cardShows(Theme::canvasRaised.light));
}

} // namespace
