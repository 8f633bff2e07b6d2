/*
 * Builds widget views from bare or sample entries and reads back what they show: the wording,
 * which elements exist and which links are sent. Each test shapes a DiskWidgetEntry, has it turned
 * into a shown view, then finds the parts by object name, a null child meaning the widget left
 * that part out. Expected sizes go through WidgetFormat::bytes, so the tests fix which figure is
 * chosen and leave its spelling to the formatter. Times are taken from the fixture's fixed now(),
 * which keeps ages and staleness independent of the real clock.
 */
#include "SorvikWidgetViews/widget/WidgetContent.h"
#include "SorvikWidgetViews/ring/WidgetRing.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "SorvikWidgetViews/widget/DiskWidgetView.h"
#include "SorvikWidgetViews/widget/WidgetLink.h"
#include "shared/files/WidgetFormat.h"
#include "shared/links/DeepLink.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

#include <QSignalSpy>

namespace sorvik {
namespace {

using std::chrono::seconds;
// Decimal gigabytes, 10^9 bytes and not 2^30, so 1000 * kGB is exactly 10^12.
constexpr std::uint64_t kGB = 1'000'000'000;

class WidgetContentTest : public test::ViewTest
{
protected:
    // Only the time is given, so a test adds just the sources it wants the view to draw on.
    static DiskWidgetEntry bare() { return DiskWidgetEntry { now() }; }

    // The caller owns the view and must keep it alive while using children found in it, since they
    // die with it. It is sized and shown before a test clicks, so the links have their place by
    // then. Small shares the 332 by 138 of medium here; only large gets the taller 350.
    static std::unique_ptr<WidgetContent> content(const DiskWidgetEntry &entry, WidgetSize size)
    {
        auto view = std::make_unique<WidgetContent>(entry, size, WidgetPalette(Look::light));
        view->resize(332, size == WidgetSize::large ? 350 : 138);
        view->show();
        return view;
    }

    // Prefers the accessible name to the visible text, because a category row speaks its title and
    // size together while a plain label may have only its text.
    static QStringList texts(const QWidget *root, const QString &name)
    {
        QStringList found;
        for (const QWidget *widget : test::children(root, name))
            found << (widget->accessibleName().isEmpty() ? test::textOf(widget) : widget->accessibleName());
        return found;
    }

    static QString url(DeepLink link) { return QString::fromStdString(deeplink::url(link)); }
};

// The disk's own capacity wins over the scan's figures: the first row has both, and the view must
// show 100 GB of 1000, not the scan's 153 of 500. With neither source the name falls back to
// "Computer" and the figures to dashes.
TEST_F(WidgetContentTest, FiguresComeFromTheDiskElseTheScanElseDashes)
{
    struct Row
    {
        std::optional<VolumeCapacity> capacity;
        bool summary;
        QString name, free, total, used;
        bool low;
    };
    const auto bytes = [](std::uint64_t b) {
        return QString::fromStdString(WidgetFormat::bytes(b));
    };
    // The first two rows straddle the low-space limit for a 1000 GB disk: 100 GB free is not low,
    // 99.99 GB is, though both round to 90% used. A total of zero must not be divided by, and 20
    // GB free of 10 must not give a negative share, so both read 0% and are not low. From the
    // scan, (500 - 153) / 500 is 69.4%, shown as 69%.
    const Row rows[] = {
        { VolumeCapacity { "Data", 1000 * kGB, 100 * kGB }, true, "Data", bytes(100 * kGB), bytes(1000 * kGB), "90%",
          false },
        { VolumeCapacity { "Data", 1000 * kGB, 99'990'000'000 }, false, "Data", bytes(99'990'000'000),
          bytes(1000 * kGB), "90%", true },
        { VolumeCapacity { "Data", 0, 0 }, false, "Data", bytes(0), bytes(0), "0%", false },
        { VolumeCapacity { "Data", 10 * kGB, 20 * kGB }, false, "Data", bytes(20 * kGB), bytes(10 * kGB), "0%", false },
        { std::nullopt, true, "Computer", bytes(153 * kGB), bytes(500 * kGB), "69%", false },
        { std::nullopt, false, "Computer", "—", "—", "—", false },
    };
    for (const Row &row : rows) {
        DiskWidgetEntry entry = bare();
        entry.capacity = row.capacity;
        if (row.summary)
            entry.summary = WidgetSample::summary(now());
        const auto view = content(entry, WidgetSize::medium);
        SCOPED_TRACE(row.name.toStdString() + " " + row.free.toStdString());
        EXPECT_EQ(view->volumeName(), row.name);
        EXPECT_EQ(view->freeText(), row.free);
        EXPECT_EQ(view->totalText(), row.total);
        EXPECT_EQ(view->usedShareText(), row.used);
        EXPECT_EQ(view->isLow(), row.low);
        EXPECT_EQ(test::child(view.get(), "widget.warning") != nullptr, row.low);
        EXPECT_EQ(view->ringLabel(), QString("%1, %2 used, %3 free").arg(row.name, row.used, row.free));
        EXPECT_EQ(test::child(view.get(), "widget.ring")->accessibleName(), view->ringLabel());
        EXPECT_EQ(test::text(view.get(), "widget.free"), QString("%1 free of %2").arg(row.free, row.total));
    }
}

// The count of safe items decides, not their bytes: the second row claims 8 GB with a count of 0
// and still offers a scan. The label and the link have to change together, so the click is checked
// as well as the text.
TEST_F(WidgetContentTest, MainActionCleansOnlyWhenSomethingIsSafe)
{
    struct Row
    {
        bool summary;
        std::uint64_t safeCount, safeBytes;
        QString text;
        DeepLink link;
    };
    const QString clean = "Clean " + QString::fromStdString(WidgetFormat::bytes(1'500'000'000));
    const Row rows[] = {
        { false, 0, 0, "Scan Now", DeepLink::scan },
        { true, 0, 8 * kGB, "Scan Now", DeepLink::scan },
        { true, 3, 1'500'000'000, clean, DeepLink::clean },
    };
    for (const Row &row : rows) {
        DiskWidgetEntry entry = bare();
        if (row.summary) {
            entry.summary = WidgetSample::summary(now());
            entry.summary->safeCount = row.safeCount;
            entry.summary->safeBytes = row.safeBytes;
        }
        for (const WidgetSize size : { WidgetSize::medium, WidgetSize::large }) {
            const auto view = content(entry, size);
            auto *main = view->findChild<WidgetLink *>("widget.mainAction");
            ASSERT_TRUE(main);
            EXPECT_EQ(main->text(), row.text);
            // The spy has to exist before the click, as it records only signals sent after it is
            // connected.
            QSignalSpy opened(view.get(), &WidgetContent::linkActivated);
            QTest::mouseClick(main, Qt::LeftButton);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.at(0).at(0).toString(), url(row.link));
        }
    }
}

// Categories past the fourth are folded into the last row with the hidden bytes: six categories
// and 9 GB hidden give 9 + 22 + 15 = 46 GB. That row is left out when the sum is zero, but hidden
// bytes alone bring it up, as with two categories.
TEST_F(WidgetContentTest, LargeListsFourCategoriesAndSumsTheRest)
{
    struct Row
    {
        std::size_t categories;
        std::uint64_t hidden;
        QStringList rows;
    };
    const auto gb = [](int n) {
        return QString::fromStdString(WidgetFormat::bytes(std::uint64_t(n) * kGB));
    };
    const Row rows[] = {
        { 6,
          9 * kGB,
          { "System, " + gb(120), "Developer, " + gb(88), "Applications, " + gb(52), "App Data, " + gb(31),
            "Everything else, " + gb(9 + 22 + 15) } },
        { 4, 0, { "System, " + gb(120), "Developer, " + gb(88), "Applications, " + gb(52), "App Data, " + gb(31) } },
        { 2, 9 * kGB, { "System, " + gb(120), "Developer, " + gb(88), "Everything else, " + gb(9) } },
        { 0, 0, {} },
    };
    for (const Row &row : rows) {
        DiskWidgetEntry entry = WidgetSample::entry(now());
        // Cuts the sample's list from the end; a count above the sample's own would add empty
        // categories instead.
        entry.summary->categories.resize(row.categories);
        entry.summary->hiddenBytes = row.hidden;
        const auto view = content(entry, WidgetSize::large);
        QStringList listed = texts(view.get(), "widget.category");
        if (auto *other = test::child(view.get(), "widget.everythingElse"))
            listed << other->accessibleName();
        EXPECT_EQ(listed, row.rows) << row.categories;
        EXPECT_EQ(test::text(view.get(), "widget.scanned"), "Scanned 2 hours ago");
        EXPECT_TRUE(test::child(view.get(), "widget.scanArrow"));
    }
}

// Losing the scan swaps the scan line and its arrow for a hint, and losing the activity swaps the
// graphs' header for a notice. The two are missing independently, so both replacements show at
// once.
TEST_F(WidgetContentTest, LargeWithoutScanAsksForOne)
{
    DiskWidgetEntry entry = WidgetSample::entry(now());
    entry.summary.reset();
    entry.activity.reset();
    const auto view = content(entry, WidgetSize::large);
    EXPECT_EQ(test::text(view.get(), "widget.noScan"), "Scan in Disk Sorvik to see what's using space.");
    EXPECT_FALSE(test::child(view.get(), "widget.scanned"));
    EXPECT_FALSE(test::child(view.get(), "widget.scanArrow"));
    EXPECT_EQ(test::text(view.get(), "widget.mainAction"), "Scan Now");
    EXPECT_TRUE(test::child(view.get(), "widget.unavailable"));
    EXPECT_FALSE(test::child(view.get(), "widget.activityHeader"));
}

// Graphs, notice and header depend on size and state together. A monitor that is off shows neither
// graphs nor notice, while stale activity shows the notice alone; small shows none of them even
// with fresh data.
TEST_F(WidgetContentTest, ActivityFollowsTheEntrysDisplayBySize)
{
    struct Row
    {
        WidgetSize size;
        bool monitorOff;
        bool stale;
        bool graphs, notice, header;
    };
    const Row rows[] = {
        { WidgetSize::medium, false, false, true, false, false },
        { WidgetSize::medium, false, true, false, true, false },
        { WidgetSize::medium, true, false, false, false, false },
        { WidgetSize::large, false, false, true, false, true },
        { WidgetSize::large, false, true, false, true, false },
        { WidgetSize::large, true, false, false, false, false },
        { WidgetSize::small, false, false, false, false, false },
    };
    for (const Row &row : rows) {
        DiskWidgetEntry entry = WidgetSample::entry(now());
        entry.monitorOff = row.monitorOff;
        // Activity 181 seconds old, just over three minutes, already counts as stale.
        if (row.stale)
            entry.activity->updatedAt = now() - seconds(181);
        const auto view = content(entry, row.size);
        // Packs the row into one number for the failure message: the tens are the size, 1 in the
        // units means monitor off and 2 means stale.
        SCOPED_TRACE(int(row.size) * 10 + row.monitorOff + 2 * row.stale);
        EXPECT_EQ(test::child(view.get(), "widget.activity") != nullptr, row.graphs);
        EXPECT_EQ(test::child(view.get(), "widget.unavailable") != nullptr, row.notice);
        EXPECT_EQ(test::child(view.get(), "widget.activityHeader") != nullptr, row.header);
        if (row.graphs) {
            // Read comes before written; the order of the two totals is part of the check.
            EXPECT_EQ(texts(view.get(), "widget.activityTotal"),
                      QStringList({ QString::fromStdString(WidgetFormat::bytes(entry.activity->readTotal())),
                                    QString::fromStdString(WidgetFormat::bytes(entry.activity->writtenTotal())) }));
        }
    }
}

// Small has no links of its own, so its free line drops the total and reads only the free figure.
// A tap anywhere is left to the surrounding DiskWidgetView, as the last test shows.
TEST_F(WidgetContentTest, SmallIsAGlanceWithoutLinks)
{
    const auto view = content(WidgetSample::entry(now()), WidgetSize::small);
    EXPECT_TRUE(view->findChildren<WidgetLink *>().isEmpty());
    EXPECT_FALSE(test::child(view.get(), "widget.change"));
    EXPECT_FALSE(test::child(view.get(), "widget.activity"));
    EXPECT_EQ(test::text(view.get(), "widget.free"), view->freeText() + " free");
    EXPECT_EQ(view->findChild<WidgetRing *>()->options().diameter, 88);
}

// "choices" lists the candidate texts, longest first, so large can fall back to the short line
// while medium has just that one. Equal lines must collapse to one entry, and an entry without a
// period gets no change line at all.
TEST_F(WidgetContentTest, ChangeLineOffersTheLongerLineOnlyOnLargeAndOnlyWhenItDiffers)
{
    DiskWidgetEntry entry = WidgetSample::entry(now());
    const auto medium = content(entry, WidgetSize::medium);
    const auto large = content(entry, WidgetSize::large);
    // Both lines are read before the entry is altered below, so shortLine also serves as the
    // expected text there.
    const QString shortLine = *medium->changeLine(false);
    const QString longLine = *medium->changeLine(true);
    ASSERT_NE(shortLine, longLine);
    EXPECT_EQ(test::child(medium.get(), "widget.change")->property("choices").toStringList(),
              QStringList { shortLine });
    EXPECT_EQ(test::child(large.get(), "widget.change")->property("choices").toStringList(),
              QStringList({ longLine, shortLine }));
    EXPECT_EQ(large->findChild<WidgetRing *>()->options().diameter, 96);

    entry.history->changes[2].categories.reset(); // no grower to name: both lines read alike
    const auto plain = content(entry, WidgetSize::large);
    EXPECT_EQ(test::child(plain.get(), "widget.change")->property("choices").toStringList(), QStringList { shortLine });
    entry.period.reset();
    EXPECT_FALSE(test::child(content(entry, WidgetSize::large).get(), "widget.change"));
}

// A press and release at the same spot counts as a tap, while a release 55 pixels away on both
// axes is a drag and must send nothing.
TEST_F(WidgetContentTest, TapsOpenTheOverviewUnlessTheyDrag)
{
    DiskWidgetView view(WidgetSample::entry(now()), WidgetSize::small, Look::dark);
    view.resize(138, 138);
    view.show();
    QSignalSpy opened(&view, &DiskWidgetView::linkActivated);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), url(DeepLink::overview));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(60, 60));
    // Still the one signal from the first click: the drag added none.
    EXPECT_EQ(opened.size(), 1);

    const auto medium = content(WidgetSample::entry(now()), WidgetSize::medium);
    QSignalSpy links(medium.get(), &WidgetContent::linkActivated);
    QTest::mouseClick(medium->findChild<WidgetLink *>("widget.open"), Qt::LeftButton);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), url(DeepLink::overview));
}

} // namespace
} // namespace sorvik
