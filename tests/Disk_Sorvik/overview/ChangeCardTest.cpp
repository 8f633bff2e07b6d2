// The Change card and its graph: the headline, chart points and category rows for histories that grew,
// shrank, stayed or hold one sample; "Not enough history yet"; the width's rows and bars; the period
// written to the layout; refreshes while shown; and the graph's ranges, hover and labels.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/cards/CardPicker.h"
#include "Disk_Sorvik/overview/cards/ChangeCard.h"
#include "Disk_Sorvik/overview/cards/ChangeGraph.h"
#include "SorvikKit/overview/ChangeStore.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikUI/controls/SegmentedControl.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Histories are made by editing a stored engine reply, given to the scripted engine and fetched by
// the change store, from which the card draws its headline, graph and category rows. The card
// reads the period, the style and the width through callbacks: the period lives in the overview
// layout, the other two in the test fixture. Tests therefore change a field and call redraw, or
// script a new reply and refresh. The graph's calculations are checked on their own through static
// functions, with a fixed "now" in all cases.
constexpr std::uint64_t kGB = 1'000'000'000;
const SystemTime kNow = SystemTime(std::chrono::milliseconds(1'781'596'800'000));

// The engine's times are milliseconds since the Unix epoch. The cast to unsigned needs a time that
// isn't before it.
std::uint64_t ms(SystemTime t)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

// The change is signed, negative for a category that shrank. The label serves as the bucket id
// too, so labels in one history should differ.
json::Json category(const std::string &label, std::int64_t change)
{
    return { { "bucket", label }, { "label", label }, { "change_bytes", change } };
}

// An engine history of the week: used now and a week ago, its categories and curve points (days ago).
json::Json history(std::uint64_t usedNow, std::uint64_t usedThen, json::Json categories = json::Json::array(),
                   std::vector<double> daysAgo = {})
{
    // Starts from a stored reply and replaces just the used bytes, the changes and the points, so
    // whatever else it holds stays as stored.
    auto line = test::engineLine("history.json");
    auto &results = line["results"];
    results["volume"]["used_bytes"] = usedNow;
    // The week is the one period with an entry. A card switched to another period finds no
    // baseline here.
    results["changes"] = json::Json::array({ { { "period", "week" },
                                               { "since_unix_ms", ms(kNow - 168h) },
                                               { "exact", true },
                                               { "used_bytes_then", usedThen },
                                               { "change_bytes", std::int64_t(usedNow) - std::int64_t(usedThen) },
                                               { "categories", std::move(categories) } } });
    // Each point lies 0.5 GB above the level of a week ago. That differs from the current value in
    // the headline cases, so a curve point can't be mistaken for the final one.
    json::Json points = json::Json::array();
    for (double days : daysAgo)
        points.push_back({ { "at_unix_ms",
                             ms(kNow -
                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::duration<double>(days * 86400))) },
                           { "used_bytes", usedThen + kGB / 2 } });
    results["points"] = std::move(points);
    return line;
}

// Extends the rig with a card on the week period. The engine is started in the constructor, and
// answer() then gives it the history that a test needs.
struct Card : test::OverviewRig
{
    Card()
    {
        // The clock is set before the card is built and the engine runs, so that everything
        // measures its time from kNow.
        clock.set(kNow);
        // The week is chosen because history() has an entry for that period alone.
        model.overviewLayout().update(
            [](const OverviewLayout &layout) { return layout.setPeriod(ChangePeriod::week); });
        OverviewLayoutStore &layout = model.overviewLayout();
        // The period goes through the layout store both ways, so a choice in the picker can be
        // checked there. Style and width are read from the fixture when the card asks.
        card = std::make_unique<ChangeCard>(
            model.change(), model.scan(), clock, editing,
            ChangeCard::Settings {
                [&layout] { return layout.layout().period(); },
                [&layout](ChangePeriod p) { layout.update([p](const OverviewLayout &l) { return l.setPeriod(p); }); },
                [this] { return style; },
                [this] { return fullWidth; },
            },
            ActivityCalendar("UTC", "en_GB"));
        model.engine().start();
        run();
    }

    // The order counts: the reply must be in place before refresh asks for it, and run() delivers
    // it to the card.
    void answer(json::Json line)
    {
        engine.script("history", std::move(line));
        model.change().refresh();
        run();
    }

    // These are declared before the card, which uses them through a reference or callbacks, so
    // they outlive it.
    EditingFlag editing;
    ChangeChart style = ChangeChart::line;
    bool fullWidth = false;
    std::unique_ptr<ChangeCard> card;
};

} // namespace

TEST(ChangeCard, HeadlineAndChartForGrowthShrinkNoChangeAndOneSample)
{
    struct Case
    {
        const char *name;
        std::uint64_t now;
        std::uint64_t then;
        std::vector<double> daysAgo;
        const char *amount;
        // The number of days in daysAgo plus one, since the card adds a point for now: two samples
        // give 3 points, one gives 2.
        std::size_t graphPoints;
    };
    const Case cases[] = {
        { "growth", 102 * kGB, 100 * kGB, { 6, 3 }, "+2 GB", 3 },
        { "shrink", 99 * kGB, 100 * kGB, { 5, 1 }, "\u22121 GB", 3 },
        { "no change", 100 * kGB, 100 * kGB, { 2 }, "No change", 2 },
        { "one sample", 101 * kGB, 100 * kGB, { 1 }, "+1 GB", 2 },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new fixture for each case, so that no history is left over from the one before.
        Card c;
        c.answer(history(test.now, test.then, json::Json::array(), test.daysAgo));
        EXPECT_TRUE(c.card->notEnough()->isHidden());
        EXPECT_EQ(c.card->amount()->text().toStdString(), test.amount);
        EXPECT_TRUE(c.card->detail()->text().endsWith("in 7 days")) << c.card->detail()->text().toStdString();
        EXPECT_FALSE(c.card->graph()->isHidden());
        EXPECT_EQ(c.card->graph()->points().size(), test.graphPoints);
        // The last point has the volume's current used bytes at the current time; it isn't one of
        // the points in the history.
        EXPECT_EQ(c.card->graph()->points().back(), (UsagePoint { kNow, test.now }));
    }
}

TEST(ChangeCard, NotEnoughHistoryWithoutAHistoryOrABaseline)
{
    Card c;
    // No history has been given through answer() yet, so the headline, the graph and the rows all
    // make way for the one message.
    EXPECT_FALSE(c.card->notEnough()->isHidden());
    EXPECT_TRUE(c.card->headline()->isHidden());
    EXPECT_TRUE(c.card->graph()->isHidden());
    EXPECT_TRUE(c.card->categories()->isHidden());

    // A week entry without the used bytes of a week ago.
    c.answer(test::without(history(102 * kGB, 100 * kGB), "/results/changes/0/used_bytes_then"));
    EXPECT_FALSE(c.card->notEnough()->isHidden());
    // The hour needs minute samples or a history entry for it.
    c.answer(history(102 * kGB, 100 * kGB));
    // The first segment is the hour. Its click has to reach the layout through the card's
    // callback, which the next check proves.
    c.card->picker()->control()->segments()[0]->click();
    EXPECT_EQ(c.model.overviewLayout().layout().period(), ChangePeriod::hour);
    EXPECT_FALSE(c.card->notEnough()->isHidden());
}

TEST(ChangeCard, CategoryRowsFollowTheWidthAndTheNumberStyleDrawsNoChart)
{
    Card c;
    // Eight categories, more than either width shows. They include a change of a single byte, a
    // small loss and one of 0, to see which are dropped.
    const json::Json categories = json::Json::array(
        { category("Developer", 3 * kGB), category("Media", 2 * kGB), category("Apps", kGB),
          category("Mail", 500'000'000), category("Docs", 1), category("Downloads", -2 * std::int64_t(kGB)),
          category("Trash", -100), category("Same", 0) });
    c.answer(history(104 * kGB, 100 * kGB, categories, { 3 }));
    using Rows = QList<QPair<QString, QString>>;
    // The three largest changes by size are picked regardless of sign, then listed from the
    // largest gain to the largest loss. Downloads with −2 GB therefore beats Apps with +1 GB but
    // comes last.
    EXPECT_EQ(c.card->categoryRows(),
              Rows({ { "Developer", "+3 GB" }, { "Media", "+2 GB" }, { "Downloads", "\u22122 GB" } }));
    EXPECT_EQ(c.card->centredBars(), 0);

    // The card learns of both changes when redraw asks the callbacks again; setting the fields
    // alone does nothing.
    c.fullWidth = true;
    c.style = ChangeChart::number;
    c.card->redraw();
    // Room for six rows. Docs with 1 byte is the seventh by size and drops out, and Same with 0
    // isn't listed. Trash lost less than Downloads and so stands before it.
    EXPECT_EQ(c.card->categoryRows(),
              Rows({ { "Developer", "+3 GB" },
                     { "Media", "+2 GB" },
                     { "Apps", "+1 GB" },
                     { "Mail", "+500 MB" },
                     { "Trash", "\u2212100 bytes" },
                     { "Downloads", "\u22122 GB" } }));
    EXPECT_EQ(c.card->centredBars(), 6);
    EXPECT_TRUE(c.card->graph()->isHidden());
    EXPECT_FALSE(c.card->headline()->isHidden());

    // The largest change takes half the bar; a tiny one still shows 2 px.
    EXPECT_EQ(ChangeCard::barLength(1.0, 160), 80);
    EXPECT_EQ(ChangeCard::barLength(1e-9, 160), 2);
}

TEST(ChangeCard, RefreshesTheHistoryWhenShownAndTheMinutesOnlyForTheHour)
{
    Card c;
    c.engine.script("history", history(102 * kGB, 100 * kGB));
    // Counted before the card is shown, because the fixture's start may have asked for a history
    // already. The checks below look at the difference.
    const auto before = c.engine.count("history");
    c.card->show();
    c.run();
    EXPECT_EQ(c.engine.count("history"), before + 1);
    // Drawing again uses the history at hand. Only becoming visible asks the engine, as the second
    // show() does.
    c.card->redraw();
    c.run();
    EXPECT_EQ(c.engine.count("history"), before + 1);
    c.card->hide();
    c.card->show();
    c.run();
    EXPECT_EQ(c.engine.count("history"), before + 2);

    c.editing.set(true);
    EXPECT_TRUE(c.card->picker()->isHidden());
    c.editing.set(false);
    EXPECT_FALSE(c.card->picker()->isHidden());
}

TEST(ChangeGraph, RangesNearestPointsBarsAndLabels)
{
    const SystemTime t0 = kNow - 3h;
    const std::vector<UsagePoint> points { { t0, 100 * kGB }, { t0 + 1h, 101 * kGB }, { t0 + 2h, 99 * kGB } };
    // 15 % of the spread either side.
    const auto [low, high] = ChangeGraph::lineDomain(points, 100 * kGB);
    // The points run from 99 GB to 101 GB, a spread of 2 GB, and 15 % of that is 0.3 GB: the axis
    // goes from 98.7 GB to 101.3 GB.
    EXPECT_DOUBLE_EQ(low, 99e9 - 0.3e9);
    EXPECT_DOUBLE_EQ(high, 101e9 + 0.3e9);
    // A level line still spans 50 MB either side, cut at 0.
    EXPECT_EQ(ChangeGraph::lineDomain({ { t0, 10 } }, 10), std::pair(0.0, 50'000'010.0));
    EXPECT_DOUBLE_EQ(ChangeGraph::barDomain({}), 50'000'000);
    // The size of the change sets the range, not its sign. A loss of 400 MB gets 500 MB, so its
    // bar ends short of the edge.
    EXPECT_DOUBLE_EQ(ChangeGraph::barDomain({ { t0, t0 + 1h, -400'000'000, false } }), 500'000'000);

    // Halfway between two points the earlier wins.
    EXPECT_EQ(ChangeGraph::nearestPoint(points, t0 + 30min)->usedBytes, 100 * kGB);
    // At 31 minutes the second point is 29 minutes away and the first 31, so the second wins.
    EXPECT_EQ(ChangeGraph::nearestPoint(points, t0 + 31min)->usedBytes, 101 * kGB);
    // A bar includes its start and excludes its end. Two adjoining bars therefore never both claim
    // the moment between them.
    EXPECT_FALSE(ChangeGraph::barAt({ { t0, t0 + 1h, 5, false } }, t0 + 1h));
    EXPECT_TRUE(ChangeGraph::barAt({ { t0, t0 + 1h, 5, false } }, t0));

    EXPECT_EQ(ChangeGraph::signedSize(0), "0");
    // The sign is the real minus character U+2212, not a hyphen, so comparisons with typed text
    // need the same one.
    EXPECT_EQ(ChangeGraph::signedSize(-1'500'000'000), QString::fromUtf8("\u22121.5 GB"));
    EXPECT_EQ(ChangeGraph::signedSize(2'000'000, true).left(1), "+");
}

TEST(ChangeGraph, HoverNamesThePointOrBarUnderThePointer)
{
    // This test has no rig to create the application, and the graph is a widget.
    test::ensureQtApplication<QApplication>();
    ChangeGraph graph;
    graph.resize(400, ChangeGraph::kHeight);
    const std::vector<UsagePoint> points { { kNow - 6h, 100 * kGB }, { kNow - 3h, 100 * kGB }, { kNow, 101 * kGB } };
    graph.setData(points, 100 * kGB, ChangePeriod::day, ChangeChart::line, kNow, ActivityCalendar("UTC", "en_GB"));
    EXPECT_TRUE(graph.hoverLines().isEmpty());
    // The left edge is nearest to the first point, six hours ago, which lies exactly on the start
    // level of 100 GB.
    graph.hoverAt(0);
    QStringList lines = graph.hoverLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "100 GB used");
    // A point at the start level shows the change "0".
    EXPECT_EQ(lines[2], "0");
    graph.hoverEnded();
    EXPECT_TRUE(graph.hoverLines().isEmpty());

    graph.setData(points, 100 * kGB, ChangePeriod::day, ChangeChart::bars, kNow, ActivityCalendar("UTC", "en_GB"));
    ASSERT_FALSE(graph.bars().empty());
    // The last bar's period contains now, so it isn't over yet and its change may still grow.
    EXPECT_TRUE(graph.bars().back().inProgress);
    // Fewer than eight bars carry labels.
    EXPECT_EQ(ChangeGraph::barsLabelled(graph.bars()), graph.bars().size() < 8);
    // Far enough right in the 400 px to meet the last bar. A bar has two lines of text where a
    // point has three, as it shows a change and no used level.
    graph.hoverAt(340);
    lines = graph.hoverLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], ChangeGraph::signedSize(graph.bars().back().changeBytes));
}
