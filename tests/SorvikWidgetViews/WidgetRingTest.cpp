/*
 * Checks the ring mostly through WidgetRing::geometry, which turns parts and options into arcs, a
 * track for the free space, and a mask or dot, without painting. Positions are fractions of the
 * circle, running from 0 at the top to 1. The tests compare them with figures worked out from the
 * stroke, then cover empty, overfull and very thin parts and the choice of colours. Only the last
 * test creates a widget, so only it uses the fixture that starts a QApplication.
 */
#include "SorvikWidgetViews/ring/WidgetRing.h"

#include "tests/SorvikWidgetViews/ViewTest.h"

namespace sorvik {
namespace {

using Part = RingParts::Part;
using Kind = RingParts::Part::Kind;

using test::kLightPalette;

// The widget's ring: 88 across with a 10 wide stroke.
WidgetRing::Options widgetRing()
{
    WidgetRing::Options options;
    options.diameter = 88;
    options.lineWidth = 10;
    return options;
}

// Lengths become fractions by dividing by the circumference of the stroke's centre line, whose
// diameter is 88 - 10 = 78, so about 245. This one is half the stroke width, the reach of a round
// cap. All three constants must follow if widgetRing() changes.
constexpr double kHalf = 5 / (3.141592653589793 * 78); // h
constexpr double kPartGap = 4 / (3.141592653589793 * 78); // g
// Half of a 1.5 gap, because neighbouring arcs each give up one half.
constexpr double kHalfGap = 1.5 / (3.141592653589793 * 78) / 2; // f

// The parts end at 0.6. The track starts a gap and a cap later, 0.6 + 0.0163 + 0.0204 = 0.637, and
// stops as far before the top, at 0.963. The outer ends of the arcs are not shortened; the mask is
// drawn in by half a stroke at each end so that its round caps finish exactly at 0 and 0.6.
TEST(WidgetRing, WorkedFiguresOfTheWidgetsRing)
{
    EXPECT_NEAR(kHalf, 0.0204, 0.0001);
    EXPECT_NEAR(kPartGap, 0.0163, 0.0001);
    EXPECT_NEAR(kHalfGap, 0.0031, 0.0001);
    const auto g =
        WidgetRing::geometry({ { Kind::category(0), 0.35 }, { Kind::category(1), 0.25 } }, kLightPalette, widgetRing());
    ASSERT_TRUE(g.track);
    EXPECT_TRUE(g.track->roundCaps);
    EXPECT_NEAR(g.track->from, 0.637, 0.001);
    EXPECT_NEAR(g.track->to, 0.963, 0.001);
    ASSERT_EQ(g.arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(g.arcs[0].from, 0);
    EXPECT_NEAR(g.arcs[0].to, 0.35 - kHalfGap, 1e-9);
    EXPECT_NEAR(g.arcs[1].from, 0.35 + kHalfGap, 1e-9);
    EXPECT_DOUBLE_EQ(g.arcs[1].to, 0.6);
    ASSERT_TRUE(g.mask);
    EXPECT_NEAR(g.mask->from, kHalf, 1e-9);
    EXPECT_NEAR(g.mask->to, 0.6 - kHalf, 1e-9);
}

TEST(WidgetRing, ArcsAndTrackInTheEdgeCases)
{
    // No parts: the free track is the whole circle with butt caps, and nothing is used.
    auto g = WidgetRing::geometry({}, kLightPalette, widgetRing());
    ASSERT_TRUE(g.track);
    EXPECT_TRUE(g.track->fullCircle);
    EXPECT_FALSE(g.track->roundCaps);
    EXPECT_TRUE(g.arcs.empty());
    EXPECT_FALSE(g.mask || g.dot);

    // More than the whole disk: the last arc ends at 1 and no track is left.
    g = WidgetRing::geometry({ { Kind::category(0), 0.7 }, { Kind::hidden(), 0.5 } }, kLightPalette, widgetRing());
    // 0.7 + 0.5 is 1.2, held at 1.
    EXPECT_DOUBLE_EQ(g.usedFraction, 1);
    EXPECT_DOUBLE_EQ(g.arcs.back().to, 1);
    EXPECT_FALSE(g.track);

    // Shorter than one stroke: a dot at the top in the first part's colour, the track after it.
    g = WidgetRing::geometry({ { Kind::category(2), 0.004 } }, kLightPalette, widgetRing());
    ASSERT_TRUE(g.dot);
    EXPECT_NEAR((g.dot->from + g.dot->to) / 2, kHalf, 1e-9);
    EXPECT_TRUE(g.dot->roundCaps);
    EXPECT_EQ(g.dotColor, kLightPalette.rank(2));
    EXPECT_FALSE(g.mask);
    ASSERT_TRUE(g.track);
    // The dot covers 0 to 2h, then come the gap and the track's own round cap, which reaches back
    // by h.
    EXPECT_NEAR(g.track->from, 2 * kHalf + kPartGap + kHalf, 1e-9);
}

// A middle part gives up half a gap on each side, so one exactly as long as both halves has
// nothing left to draw. It still takes its place: the next arc starts after it and the mask's end
// counts it.
TEST(WidgetRing, APartTooThinForItsGapsGetsNoArc)
{
    const double thin = 2 * kHalfGap;
    const auto g =
        WidgetRing::geometry({ { Kind::category(0), 0.3 }, { Kind::category(1), thin }, { Kind::category(2), 0.2 } },
                             kLightPalette, widgetRing());
    ASSERT_EQ(g.arcs.size(), 2u);
    EXPECT_EQ(g.arcs[0].id, "category-0");
    EXPECT_EQ(g.arcs[1].id, "category-2");
    EXPECT_NEAR(g.arcs[0].to, 0.3 - kHalfGap, 1e-9);
    EXPECT_NEAR(g.arcs[1].from, 0.3 + thin + kHalfGap, 1e-9);
    ASSERT_TRUE(g.mask);
    EXPECT_NEAR(g.mask->to, 0.3 + thin + 0.2 - kHalf, 1e-9);

    // The first part needs only one gap's half.
    const auto first = WidgetRing::geometry({ { Kind::category(0), kHalfGap }, { Kind::category(1), 0.4 } },
                                            kLightPalette, widgetRing());
    ASSERT_EQ(first.arcs.size(), 1u);
    EXPECT_EQ(first.arcs[0].id, "category-1");
}

// Low space turns only the "used" part from blue to orange; categories and hidden keep their
// colours.
TEST(WidgetRing, ColoursByKindAndLowSpace)
{
    const std::vector<Part> parts { { Kind::category(1), 0.2 }, { Kind::hidden(), 0.1 }, { Kind::used(), 0.3 } };
    auto options = widgetRing();
    const auto normal = WidgetRing::geometry(parts, kLightPalette, options);
    options.isLow = true;
    const auto low = WidgetRing::geometry(parts, kLightPalette, options);
    ASSERT_EQ(normal.arcs.size(), 3u);
    EXPECT_EQ(normal.arcs[0].color, kLightPalette.orange); // rank 1
    EXPECT_EQ(normal.arcs[1].color, kLightPalette.hidden);
    EXPECT_EQ(normal.arcs[2].color, kLightPalette.blue);
    EXPECT_EQ(low.arcs[0].color, normal.arcs[0].color);
    EXPECT_EQ(low.arcs[1].color, normal.arcs[1].color);
    EXPECT_EQ(low.arcs[2].color, kLightPalette.orange);
    EXPECT_EQ(normal.trackColor, kLightPalette.canvasLine);
}

// Accented mode merges the parts, 0.3 + 0.2 = 0.5, into a single arc without gaps. The track takes
// the same colour at a quarter of its opacity, so the two differ by alpha alone.
TEST(WidgetRing, AccentedIsOneArcInThePrimaryColour)
{
    auto options = widgetRing();
    options.accented = true;
    const auto g =
        WidgetRing::geometry({ { Kind::category(0), 0.3 }, { Kind::hidden(), 0.2 } }, kLightPalette, options);
    ASSERT_EQ(g.arcs.size(), 1u);
    EXPECT_EQ(g.arcs[0].id, "used");
    EXPECT_DOUBLE_EQ(g.arcs[0].from, 0);
    EXPECT_DOUBLE_EQ(g.arcs[0].to, 0.5);
    EXPECT_EQ(g.arcs[0].color, kLightPalette.primaryText());
    EXPECT_EQ(g.trackColor.rgb(), kLightPalette.primaryText().rgb());
    EXPECT_NEAR(g.trackColor.alphaF(), 0.25, 0.01);
}

class WidgetRingView : public test::ViewTest
{
};

// The widget sizes itself to the diameter, and its accessible name is the full sentence rather
// than the short "69%" in the middle. grab() renders it, which makes the paint code run once.
TEST_F(WidgetRingView, IsOneElementNamedByItsSpokenText)
{
    WidgetRing::Options options = widgetRing();
    WidgetRing ring({ { Kind::used(), 0.69 } }, kLightPalette, options, QStringLiteral("69%"),
                    QStringLiteral("Computer, 69% used, 153 GB free"));
    EXPECT_EQ(ring.size(), QSize(88, 88));
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Computer, 69% used, 153 GB free"));
    EXPECT_FALSE(ring.grab().isNull());
}

} // namespace
} // namespace sorvik
