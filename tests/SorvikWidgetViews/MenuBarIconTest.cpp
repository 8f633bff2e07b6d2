/*
 * Checks the menu bar icon on two levels: the pure functions that choose its text, scale its graph
 * and decide on the badge, and the picture that results. The pixel tests draw into an image
 * through the fixture's draw(), then count or box pixels and compare them with graphRect() and
 * badgeRect(). Those rectangles are logical while pixels are read in device units, so
 * devicePixels() has to convert them before any comparison. The drawing tests repeat at ratios 1
 * and 2, since rounding differs between the two.
 */
#include "SorvikWidgetViews/icon/MenuBarIcon.h"

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace sorvik {
namespace {

// A fixed locale keeps expected texts such as "45.3 GB" independent of the machine's settings.
const FormatContext kEnglish { "en_US", {}, std::nullopt };
// 347 of 500 GB are used, which is 69.4% and shows as "69%".
const VolumeCapacity kDisk { "Computer", 500'000'000'000, 153'000'000'000, std::nullopt };

TEST(MenuBarIcon, TitleForEveryContent)
{
    // More free than the total holds; the used share has to stop at 0% instead of wrapping or
    // going negative.
    const VolumeCapacity overfull { "Computer", 100, 200, std::nullopt };
    const struct
    {
        MenuBarContent content;
        std::optional<VolumeCapacity> capacity;
        std::string title;
    } cases[] = {
        { MenuBarContent::percent, kDisk, "69%" },
        { MenuBarContent::percentAndActivity, kDisk, "69%" },
        { MenuBarContent::free, kDisk, "153 GB" },
        { MenuBarContent::freeAndActivity, kDisk, "153 GB" },
        { MenuBarContent::activity, kDisk, "" },
        { MenuBarContent::activity, std::nullopt, "" },
        { MenuBarContent::percent, std::nullopt, "—" },
        { MenuBarContent::free, std::nullopt, "—" },
        { MenuBarContent::percent, overfull, "0%" },
        // The used share at its rounding edges: never 100% short of full, never 0% above empty.
        { MenuBarContent::percent, VolumeCapacity { "", 1000, 5, std::nullopt }, "99%" },
        { MenuBarContent::percent, VolumeCapacity { "", 1000, 6, std::nullopt }, "99%" },
        { MenuBarContent::percent, VolumeCapacity { "", 1000, 0, std::nullopt }, "100%" },
        { MenuBarContent::percent, VolumeCapacity { "", 1000, 996, std::nullopt }, "<1%" },
        { MenuBarContent::percent, VolumeCapacity { "", 1000, 995, std::nullopt }, "1%" },
        { MenuBarContent::percentAndActivity, VolumeCapacity { "", 0, 0, std::nullopt }, "0%" },
        { MenuBarContent::freeAndActivity, VolumeCapacity { "", 500'000'000'000, 45'300'000'000, std::nullopt },
          "45.3 GB" },
    };
    // Worked edges: 5 free of 1000 is 99.5% used and still shows "99%", while 996 free is 0.4%
    // used and shows "<1%". At 995 free, 0.5% rounds up to "1%". A total of 0 gives "0%", so the
    // division must be guarded.
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarIcon::title(c.content, c.capacity, kEnglish), c.title) << menubarcontent::rawValue(c.content);
}

// The scale is the series' own peak, but at least 1,000,000. A peak of 500,000 therefore reaches
// just 0.5, which keeps a nearly idle disk from looking busy, while with a peak of 50,000,000 a
// value of 25,000,000 gives 0.5.
TEST(MenuBarIcon, EachSeriesIsScaledOnItsOwn)
{
    // NaN, infinity and negative values count as 0 and must not set the peak either: with infinity
    // as the peak, the valid 2,000,000 would not come out as 1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        std::vector<double> series;
        std::vector<double> fractions;
    } cases[] = {
        { "empty", {}, {} },
        { "quiet peak", { 250'000, 500'000 }, { 0.25, 0.5 } },
        { "busy peak", { 25'000'000, 50'000'000 }, { 0.5, 1 } },
        { "bad values", { -5, nan, inf, 0, 2'000'000 }, { 0, 0, 0, 0, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarIcon::fractions(c.series), c.fractions) << c.name;
    // One fraction per graph slot: a longer series is cut to 28.
    const std::vector<double> forty(40, 1'000'000);
    EXPECT_EQ(MenuBarIcon::fractions(forty).size(), 28u);
}

TEST(MenuBarIcon, BadgeOnlyWhenLowAndAFigureOrGraphHasRoom)
{
    for (const MenuBarContent content : menubarcontent::allCases) {
        EXPECT_FALSE(MenuBarIcon::showsBadge(content, false));
        // Activity is the one content without a badge, even when space is low.
        EXPECT_EQ(MenuBarIcon::showsBadge(content, true), content != MenuBarContent::activity);
    }
}

// Pixel facts of the drawn icon, at the tray's 22 px and at twice that.
class MenuBarIconPixels : public test::ViewTest
{
protected:
    static QImage draw(MenuBarContent content, bool low, const std::vector<LiveRates::Rate> &rates, qreal ratio)
    {
        // The title comes from kDisk whatever low says, so images drawn with and without the badge
        // differ by the badge and the layout, not by the text.
        const std::string title = MenuBarIcon::title(content, kDisk, kEnglish);
        return MenuBarIcon::image(content, low, rates, title, MenuBarIcon::traySize, ratio, Look::light);
    }

    // Device pixels whose colour is close to the badge's orange.
    static int orangePixels(const QImage &image, const QRect &area)
    {
        // The alpha limit and the margin of 30 per channel leave out the blended pixels along the
        // triangle's edges. QRect's right() and bottom() are the last pixels inside, hence the <=
        // in both loops.
        const QColor orange = WidgetPalette(Look::light).orange;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && std::abs(c.red() - orange.red()) < 30 &&
                    std::abs(c.green() - orange.green()) < 30 && std::abs(c.blue() - orange.blue()) < 30)
                    ++count;
            }
        }
        return count;
    }

    // The bounding box of every pixel that is not transparent.
    static QRect inked(const QImage &image)
    {
        // Uniting with a null rectangle yields the other one, so the first inked pixel starts the
        // box. An entirely transparent image returns a null rectangle.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    static QRect devicePixels(const QRectF &logical, qreal ratio)
    {
        // toAlignedRect rounds outwards, so a device pixel that the logical rectangle covers just
        // partly still counts as inside.
        const QRectF scaled(logical.topLeft() * ratio, logical.size() * ratio);
        return scaled.toAlignedRect();
    }
};

TEST_F(MenuBarIconPixels, IsOneSquareOfTheTraysSize)
{
    for (const qreal ratio : { 1.0, 2.0 }) {
        for (const MenuBarContent content : menubarcontent::allCases) {
            const QImage image = draw(content, true, {}, ratio);
            // The first check is on real pixels, 44 by 44 at ratio 2. The second holds only if the
            // image also carries its device pixel ratio; without it a tray would show the icon at
            // double size.
            EXPECT_EQ(image.size(), QSize(22, 22) * ratio);
            EXPECT_EQ(image.deviceIndependentSize(), QSizeF(22, 22));
        }
    }
}

TEST_F(MenuBarIconPixels, GraphBarsStayInsideTheGraphAndTheNewestIsAtTheRightEdge)
{
    // 28 equal samples fill every slot at full height, so the box of the drawn pixels shows the
    // graph's whole extent.
    const std::vector<LiveRates::Rate> full(28, { 40'000'000, 40'000'000 });
    for (const qreal ratio : { 1.0, 2.0 }) {
        for (const bool low : { false, true }) {
            const QImage image = draw(MenuBarContent::percentAndActivity, low, full, ratio);
            const QRect graph = devicePixels(MenuBarIcon::graphRect(22, low), ratio);
            QImage graphOnly = image;
            // The inner scope ends the painter before graphOnly is read. Painting detaches the
            // copy, so image itself stays unchanged.
            if (low) {
                // The badge sits above the graph; leave it out of the graph's pixels.
                QPainter clear(&graphOnly);
                clear.setCompositionMode(QPainter::CompositionMode_Clear);
                clear.fillRect(MenuBarIcon::badgeRect(22), Qt::transparent); // logical, like the icon
            }
            const QRect drawn = inked(graphOnly);
            // Nothing but the graph and the badge may leave ink here, so this also fails if the
            // percentage is painted into the square.
            EXPECT_TRUE(graph.contains(drawn)) << "ratio " << ratio << " low " << low;
            // Full bars reach the graph's top and bottom rows and its rightmost column.
            EXPECT_GE(drawn.height(), graph.height() - 1);
            EXPECT_EQ(drawn.right(), int(22 * ratio) - 1);
        }
    }
}

TEST_F(MenuBarIconPixels, AShortSeriesLeavesTheLeftSlotsToTheMidline)
{
    const std::vector<LiveRates::Rate> ten(10, { 40'000'000, 40'000'000 });
    for (const qreal ratio : { 1.0, 2.0 }) {
        const QImage image = draw(MenuBarContent::activity, false, ten, ratio);
        const QRect graph = devicePixels(MenuBarIcon::graphRect(22, false), ratio);
        // Ten samples leave 18 of the 28 slots empty. At ratio 1 a slot is about 0.79 pixels wide,
        // so the empty part ends near 14.1.
        const double slot = 22.0 * ratio / 28;
        // The extra pixel taken off skips the column where the first bar may begin: columns 0 to
        // 12 are checked at ratio 1, and 0 to 26 at ratio 2.
        const int emptyRight = int(std::floor(18 * slot)) - 1;
        const int midline = int(graph.center().y());
        for (int x = 0; x < emptyRight; ++x) {
            for (int y = graph.top(); y <= graph.bottom(); ++y) {
                if (std::abs(y - midline) <= 1)
                    continue;
                // ASSERT stops at the first stray pixel instead of reporting hundreds.
                ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y << " at ratio " << ratio;
            }
        }
        // The midline is there but faint: a third of the ink's strength, spread over at most two rows.
        int strongest = 0;
        for (int y = midline - 1; y <= midline + 1; ++y)
            strongest = std::max(strongest, image.pixelColor(2, y).alpha());
        // A third of 255 is 85, and a line split evenly over two rows leaves about 42 in each; the
        // limits admit both cases.
        EXPECT_GT(strongest, 40);
        EXPECT_LT(strongest, 100);
    }
}

TEST_F(MenuBarIconPixels, TheTriangleShowsOnlyWhenLow)
{
    const std::vector<LiveRates::Rate> rates(28, { 2'000'000, 1'000'000 });
    for (const qreal ratio : { 1.0, 2.0 }) {
        const QRect corner = devicePixels(MenuBarIcon::badgeRect(22), ratio);
        const QRect whole(0, 0, int(22 * ratio), int(22 * ratio));
        for (const MenuBarContent content : menubarcontent::allCases) {
            const QImage normal = draw(content, false, rates, ratio);
            const QImage low = draw(content, true, rates, ratio);
            EXPECT_EQ(orangePixels(normal, whole), 0) << menubarcontent::rawValue(content);
            // Filling more than a fifth of the corner shows a real triangle rather than a few
            // stray pixels. Equal counts for the corner and the whole image then prove that no
            // orange lies outside it.
            const int inCorner = orangePixels(low, corner);
            if (content == MenuBarContent::activity) {
                EXPECT_EQ(orangePixels(low, whole), 0);
                continue;
            }
            EXPECT_GT(inCorner, corner.width() * corner.height() / 5) << menubarcontent::rawValue(content);
            EXPECT_EQ(orangePixels(low, whole), inCorner) << "badge outside its corner";
        }
    }
}

TEST_F(MenuBarIconPixels, AFigureWithoutGraphFillsTheSquare)
{
    for (const qreal ratio : { 1.0, 2.0 }) {
        for (const MenuBarContent content : { MenuBarContent::percent, MenuBarContent::free }) {
            const QRect drawn = inked(draw(content, false, {}, ratio));
            // The width check would also catch a blank image, whose box has width 0.
            EXPECT_GE(drawn.width(), int(14 * ratio)) << menubarcontent::rawValue(content);
            EXPECT_GE(drawn.top(), 0);
            EXPECT_LE(drawn.right(), int(22 * ratio) - 1);
        }
        // With the badge the figure keeps clear of the corner.
        QImage low = draw(MenuBarContent::percent, true, {}, ratio);
        const QRect corner = devicePixels(MenuBarIcon::badgeRect(22), ratio);
        QPainter clear(&low);
        clear.setCompositionMode(QPainter::CompositionMode_Clear);
        clear.fillRect(MenuBarIcon::badgeRect(22), Qt::transparent); // logical, like the icon
        // The painter is still in scope here, so it has to be ended by hand before the image is
        // read.
        clear.end();
        // bottom() is the corner's last row, so the figure may touch that row but not reach above
        // it.
        EXPECT_GE(inked(low).top(), corner.bottom());
    }
}

TEST_F(MenuBarIconPixels, TheIconHoldsEverySizeATrayAsksFor)
{
    const QIcon icon = MenuBarIcon::icon(MenuBarContent::activity, false, {}, "", Look::dark);
    const QList<QSize> sizes = icon.availableSizes();
    // 22 and 44 pixels serve a normal and a doubled screen without the tray having to scale a
    // picture.
    EXPECT_TRUE(sizes.contains(QSize(22, 22)));
    EXPECT_TRUE(sizes.contains(QSize(44, 44)));
}

} // namespace
} // namespace sorvik
