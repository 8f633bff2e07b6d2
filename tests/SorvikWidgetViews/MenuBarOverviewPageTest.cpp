/*
 * Checks the overview page, which combines the capacity, the scan summary, the mounted volumes and
 * the week's history into a ring, drive rows, a growth list and a forecast. The tests edit a
 * sample state, build the page from it and look widgets up by object name. Several of them remove
 * one source at a time, because each part of the page has its own fallback or disappears when its
 * data is missing. Ejecting is followed through to the callback, which records the volume it is
 * given.
 */
#include "SorvikWidgetViews/pages/MenuBarOverviewPage.h"

#include "SorvikWidgetViews/panel/CategoryRow.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "SorvikWidgetViews/panel/PanelSymbol.h"
#include "SorvikWidgetViews/ring/WidgetRing.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

#include <QLayout>

#include <set>

namespace sorvik {
namespace {

using test::child;
using test::children;
using test::colorOf;
using test::kMinus;
using test::text;

using test::kLightPalette;

class OverviewPageTest : public test::ViewTest
{
protected:
    static MenuBarPanelState sample() { return WidgetSample::panel(now(), MenuBarTab::overview); }

    static std::unique_ptr<MenuBarOverviewPage> page(const MenuBarPanelState &state,
                                                     std::function<void(const MountedVolume &)> eject = {})
    {
        // An empty std::function would throw if called, so tests that do not care about ejecting
        // pass a callback that does nothing.
        if (!eject)
            eject = [](const MountedVolume &) {
            };
        return std::make_unique<MenuBarOverviewPage>(state, kLightPalette, eject);
    }
};

TEST_F(OverviewPageTest, SampleReadsAsTheDiskItDescribes)
{
    const auto p = page(sample());
    auto *ring = p->findChild<WidgetRing *>("overview.ring");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->usedText(), QStringLiteral("69%"));
    EXPECT_EQ(ring->accessibleName(), QStringLiteral("Computer, 69% used, 153 GB free"));
    EXPECT_EQ(text(p.get(), "overview.free"), QStringLiteral("153 GB free"));
    EXPECT_EQ(text(p.get(), "overview.size"), QStringLiteral("of 500 GB"));
    QStringList drives;
    for (auto *row : children(p.get(), "overview.drive"))
        drives << row->accessibleName();
    EXPECT_EQ(drives, (QStringList { "Computer, 153 GB free", "T7 Shield, 412 GB free" }));
    // The system disk cannot be ejected: it has a placeholder where T7 Shield has its button,
    // hence one of each.
    EXPECT_EQ(children(p.get(), "overview.eject").size(), 1);
    EXPECT_EQ(child(p.get(), "overview.eject")->accessibleName(), QStringLiteral("Eject T7 Shield"));
    EXPECT_EQ(children(p.get(), "overview.eject.placeholder").size(), 1);
}

// Low means strictly less than a tenth free: 45 of 500 GB is 9% and low, while 50 GB is exactly
// 10% and not. A total of 0 is not low either, although nothing is free.
TEST_F(OverviewPageTest, LowBelowATenthFree)
{
    const struct
    {
        std::uint64_t total;
        std::uint64_t free;
        bool low;
        const char *used;
    } cases[] = {
        { 500'000'000'000, 45'000'000'000, true, "91%" },
        { 500'000'000'000, 50'000'000'000, false, "90%" },
        { 0, 0, false, "0%" },
    };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample();
        state.capacity->totalBytes = c.total;
        state.capacity->freeBytes = c.free;
        // Without other volumes the page has a single drive row, so the lookups by name below
        // cannot find another drive's bar or figure.
        state.volumes.clear();
        const auto p = page(state);
        EXPECT_EQ(child(p.get(), "overview.warning") != nullptr, c.low) << c.free;
        EXPECT_EQ(colorOf(child(p.get(), "overview.free")), c.low ? kLightPalette.orange : kLightPalette.primaryText());
        EXPECT_EQ(p->findChild<WidgetRing *>()->usedText(), QString::fromLatin1(c.used));
        auto *bar = child(p.get(), "overview.bar");
        ASSERT_TRUE(bar);
        EXPECT_EQ(p->findChild<WidgetRing *>()->options().isLow, c.low);
        if (c.low) {
            EXPECT_EQ(child(p.get(), "overview.warning")->accessibleName(), QStringLiteral("Low on space"));
        }
        const QImage shot = bar->grab().toImage();
        // A pixel near the left end, where the fill begins. With a total of 0 nothing is filled,
        // so the track's colour shows through there.
        const QColor fill = shot.pixelColor(1, 2);
        const QColor expected = c.total == 0 ? kLightPalette.canvasLine
            : c.low                          ? kLightPalette.orange
                                             : kLightPalette.blue;
        EXPECT_EQ(fill.rgb(), expected.rgb()) << "an empty bar shows only its track";
    }
}

// Purgeable is the important free space less the plain free space, 153 GB here. 153,099,999,999
// leaves 99,999,999 bytes, one too few, and 153,100,000,000 reaches the limit exactly. The last
// case has less important space than free space, where an unsigned difference would wrap to an
// enormous amount.
TEST_F(OverviewPageTest, PurgeableShowsFromOneHundredMegabytes)
{
    const struct
    {
        std::optional<std::uint64_t> important;
        QString size;
    } cases[] = {
        { std::nullopt, "of 500 GB" },
        { 153'099'999'999, "of 500 GB" },
        { 153'100'000'000, "of 500 GB · 100 MB purgeable" },
        { 152'000'000'000, "of 500 GB" },
    };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample();
        state.capacity->importantFreeBytes = c.important;
        EXPECT_EQ(text(page(state).get(), "overview.size"), c.size);
    }
    // Built from the summary, the capacity never has a purgeable part.
    MenuBarPanelState fromSummary = sample();
    fromSummary.capacity.reset();
    fromSummary.summary->volumeName = "Data";
    const auto p = page(fromSummary);
    EXPECT_EQ(text(p.get(), "overview.size"), QStringLiteral("of 500 GB"));
    // The first drive row takes its name and its figure from the summary as well once the capacity
    // is gone.
    EXPECT_EQ(child(p.get(), "overview.drive")->accessibleName(), QStringLiteral("Data, 153 GB free"));
}

// The result is the number of leading characters to colour: "+12.4 GB" gives 8 and leaves "(+4%)"
// out. A line without a sign gives 0, and so does a bare "+12" with nothing after the number.
TEST_F(OverviewPageTest, TheWeeksSignedAmountIsHighlighted)
{
    const struct
    {
        QString line;
        int length;
    } cases[] = {
        { kMinus + QStringLiteral("1.5 GB since Tue"), 7 },
        { QStringLiteral("+800 MB in 7 days"), 7 },
        { QStringLiteral("+12.4 GB (+4%) in 7 days"), 8 },
        { QStringLiteral("+12"), 0 },
        { QStringLiteral("+lots more"), 5 },
        { QStringLiteral("No change since Mon"), 0 },
        { QStringLiteral("+5 GB"), 5 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarOverviewPage::amountLength(c.line), c.length) << c.line.toStdString();

    const auto p = page(sample());
    auto *week = p->findChild<RunsLabel *>("overview.week");
    ASSERT_TRUE(week);
    // ASSERT guards the two indexed reads below. The first run is the signed amount and the second
    // holds the rest of the line in the quieter colour.
    ASSERT_EQ(week->runs().size(), 2u);
    EXPECT_EQ(week->runs()[0].text, QStringLiteral("+12.4 GB"));
    EXPECT_EQ(week->runs()[0].color, kLightPalette.increase);
    EXPECT_EQ(week->runs()[1].color, kLightPalette.secondaryText());
}

TEST_F(OverviewPageTest, GrowthSectionByWhatTheWeekKnows)
{
    // The sample: two grown categories and a forecast.
    auto p = page(sample());
    EXPECT_EQ(children(p.get(), "overview.growth.row").size(), 2);
    EXPECT_TRUE(child(p.get(), "overview.forecast"));
    const auto rows = p->findChildren<CategoryRow *>("overview.growth.row");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Developer, +8.1 GB"));
    EXPECT_EQ(rows[1]->amount()->text(), QStringLiteral("+2 GB"));
    EXPECT_EQ(rows[0]->dot()->color(), kLightPalette.rank(1)); // developer is the summary's second category
    EXPECT_EQ(rows[1]->dot()->color(), kLightPalette.rank(5));

    // No category grew enough.
    MenuBarPanelState nothing = sample();
    // 1,000 bytes is far below the 100 MB limit. The categories are known, though, so the heading
    // stays and a message replaces the rows.
    for (auto &category : *nothing.history->changes[2].categories)
        category.changeBytes = 1'000;
    p = page(nothing);
    EXPECT_EQ(text(p.get(), "overview.growth.heading"), QStringLiteral("Grew this week"));
    EXPECT_EQ(text(p.get(), "overview.growth.none"), QStringLiteral("Nothing grew by 100 MB or more this week."));

    // Hidden growth, no forecast: no growth section at all.
    MenuBarPanelState none = sample();
    // The week's line, the growth list and the forecast all rest on the history, so they disappear
    // together.
    none.history.reset();
    p = page(none);
    EXPECT_FALSE(child(p.get(), "overview.growth.heading"));
    EXPECT_FALSE(child(p.get(), "overview.forecast"));
    EXPECT_FALSE(child(p.get(), "overview.week"));

    // Hidden growth with a forecast: only the forecast.
    MenuBarPanelState forecastOnly = sample();
    // Removing the categories alone leaves the week's totals in place, and the forecast does not
    // need a breakdown by category.
    forecastOnly.history->changes[2].categories.reset();
    p = page(forecastOnly);
    EXPECT_FALSE(child(p.get(), "overview.growth.heading"));
    EXPECT_TRUE(child(p.get(), "overview.forecast"));
}

TEST_F(OverviewPageTest, AGrownCategoryOutsideTheSummaryHasTheOtherDot)
{
    MenuBarPanelState state = sample();
    // 500 MB passes the 100 MB limit. The entry is both the last added and the smallest, so it
    // ends up as the last row whether the list is sorted by size or kept in order.
    state.history->changes[2].categories->push_back({ "games", "Games", 500'000'000 });
    const auto p = page(state);
    const auto rows = p->findChildren<CategoryRow *>("overview.growth.row");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.back()->dot()->color(), kLightPalette.other);
}

TEST_F(OverviewPageTest, EjectingNotesAndTheEjectButton)
{
    MenuBarPanelState state = sample();
    // A size of 0 stands for an unknown capacity: the row gets no bar, but it can still be
    // ejected.
    const MountedVolume stick { "/media/user/STICK", "STICK", 0, 0, false, true };
    const MountedVolume internal { "/data", "Data", 2'000'000'000'000, 1'000'000'000'000, true, false };
    state.volumes.push_back(stick);
    state.volumes.push_back(internal);
    // Progress and notes are both keyed by volume id. volumes[0] is T7 Shield, because the system
    // disk comes from the capacity and not from this list.
    state.ejecting.insert(state.volumes[0].id);
    state.ejectNotes[stick.id] = "In use by another app.";
    // Declared before the page, so it outlives the callback that refers to it.
    std::vector<std::string> ejected;
    const auto p = page(state, [&](const MountedVolume &v) { ejected.push_back(v.id); });

    const auto rows = children(p.get(), "overview.drive");
    // The system disk comes first, then the volumes in their order: T7 Shield, STICK, Data.
    ASSERT_EQ(rows.size(), 4);
    auto *t7 = static_cast<QAbstractButton *>(child(rows[1], "overview.eject"));
    ASSERT_TRUE(t7);
    // While an eject is running the button stays but is disabled, so a second click cannot start
    // another one.
    EXPECT_FALSE(t7->isEnabled());
    EXPECT_TRUE(child(rows[1], "overview.eject.spinner"));
    EXPECT_EQ(text(rows[2], "overview.drive.note"), QStringLiteral("In use by another app."));
    EXPECT_FALSE(child(rows[2], "overview.bar"));
    EXPECT_TRUE(child(rows[3], "overview.eject.placeholder"));
    EXPECT_TRUE(child(rows[0], "overview.eject.placeholder"));
    const auto symbol = [](QWidget *row) {
        return row->findChild<PanelSymbol *>("overview.drive.icon")->symbol();
    };
    EXPECT_EQ(symbol(rows[0]), "internaldrive");
    EXPECT_EQ(symbol(rows[1]), "externaldrive");
    EXPECT_EQ(symbol(rows[3]), "internaldrive");

    // The spinner, the eject symbol and the empty slot take the same room, so the free texts line up.
    p->resize(328, p->sizeHint().height());
    // The page is not shown, so its layouts would not run by themselves. The outer one has to run
    // first to give the rows their width; the rows can then place their own contents.
    p->layout()->activate();
    for (QWidget *row : rows)
        row->layout()->activate();
    std::set<int> freeEdges;
    for (QWidget *row : rows) {
        QWidget *free = child(row, "overview.drive.free");
        // Right edges are mapped to the page's coordinates because each label's own start at 0. A
        // set with a single value means that they line up.
        freeEdges.insert(free->mapTo(p.get(), free->rect().topRight()).x());
    }
    EXPECT_EQ(freeEdges.size(), 1);

    auto *stickEject = static_cast<QAbstractButton *>(child(rows[2], "overview.eject"));
    // A note from an earlier attempt does not block the button, so the user can try again.
    ASSERT_TRUE(stickEject && stickEject->isEnabled());
    QTest::mouseClick(stickEject, Qt::LeftButton);
    // One entry shows that the click reached the callback once, and for the clicked row's volume.
    EXPECT_EQ(ejected, std::vector<std::string> { stick.id });
}

TEST_F(OverviewPageTest, WithoutCapacityOrSummaryOnlyDashes)
{
    MenuBarPanelState state = sample();
    state.capacity.reset();
    state.summary.reset();
    const auto p = page(state);
    EXPECT_EQ(text(p.get(), "overview.free"), QStringLiteral("— free"));
    EXPECT_EQ(p->findChild<WidgetRing *>()->accessibleName(), QStringLiteral("Computer, — used, — free"));
    EXPECT_FALSE(child(p.get(), "overview.size"));
    // T7 Shield is still in the volumes, yet no drive row appears when both the capacity and the
    // summary are gone.
    EXPECT_FALSE(child(p.get(), "overview.drive"));
}

} // namespace
} // namespace sorvik
