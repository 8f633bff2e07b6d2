/*
 * Builds the history page from a sample panel state and reads its labels, accessible names and
 * colours back out of the widget tree by object name. The page tests take a fresh state from the
 * fixture, change the part they are about and then call page(), so the edits have to come before
 * that call. The static helpers usedNow and shortDetail are checked directly, with no widgets
 * involved.
 */
#include "SorvikWidgetViews/pages/MenuBarHistoryPage.h"

#include "SorvikWidgetViews/panel/CategoryRow.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

namespace sorvik {
namespace {

using test::child;
using test::children;
using test::colorOf;
using test::kMinus;
using test::text;

using test::kDarkPalette;

class HistoryPageTest : public test::ViewTest
{
protected:
    static MenuBarPanelState sample() { return WidgetSample::panel(now(), MenuBarTab::history); }
    static std::unique_ptr<MenuBarHistoryPage> page(const MenuBarPanelState &state)
    {
        return std::make_unique<MenuBarHistoryPage>(state, kDarkPalette);
    }
};

TEST_F(HistoryPageTest, OneRowPerPeriod)
{
    const auto p = page(sample());
    const auto rows = children(p.get(), "history.period");
    // ASSERT rather than EXPECT, because the lines below index rows up to 3 and would read past
    // the end of a shorter list.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Last hour: not enough history yet"));
    EXPECT_EQ(text(rows[1], "history.missing"), QStringLiteral("Not enough history yet"));
    EXPECT_EQ(text(rows[2], "history.amount"), QStringLiteral("+12.4 GB"));
    EXPECT_EQ(colorOf(child(rows[2], "history.amount")), kDarkPalette.increase);
    EXPECT_EQ(text(rows[2], "history.detail"), QStringLiteral("+4%"));
    EXPECT_TRUE(rows[3]->accessibleName().startsWith(QStringLiteral("Last 30 days: ")));
    EXPECT_GE(child(rows[2], "history.detail")->minimumWidth(), 64);
    EXPECT_TRUE(child(p.get(), "history.forecast"));
}

TEST_F(HistoryPageTest, WithoutHistoryOnlyThePeriodNames)
{
    MenuBarPanelState state = sample();
    state.history.reset();
    const auto p = page(state);
    // The four rows still appear, each with the missing text. The category part goes away
    // entirely, including its "none" message, because having no data is not the same as having no
    // large change.
    EXPECT_EQ(children(p.get(), "history.missing").size(), 4);
    EXPECT_TRUE(children(p.get(), "history.category").isEmpty());
    EXPECT_FALSE(child(p.get(), "history.categories.none"));
    EXPECT_FALSE(child(p.get(), "history.forecast"));

    // Without a capacity or a summary no forecast can be made, though the periods still are.
    MenuBarPanelState blind = sample();
    blind.capacity.reset();
    blind.summary.reset();
    const auto q = page(blind);
    EXPECT_EQ(children(q.get(), "history.period").size(), 4);
    EXPECT_FALSE(child(q.get(), "history.forecast"));
}

TEST_F(HistoryPageTest, UsedNowNeverWraps)
{
    MenuBarPanelState state = sample();
    // 500 GB in total less 153 GB free.
    EXPECT_EQ(MenuBarHistoryPage::usedNow(state), 347'000'000'000u);
    // With one byte more free than the total, an unsigned total minus free would wrap to a huge
    // number; the result has to be 0.
    state.capacity->freeBytes = state.capacity->totalBytes + 1;
    EXPECT_EQ(MenuBarHistoryPage::usedNow(state), 0u);
    state.capacity.reset();
    // Without a capacity the figure comes from the summary, which holds the same 347 GB in the
    // sample. With both gone the result is empty, not 0.
    EXPECT_EQ(MenuBarHistoryPage::usedNow(state), 347'000'000'000u);
    state.summary.reset();
    EXPECT_FALSE(MenuBarHistoryPage::usedNow(state));
}

// A detail that starts with "since" is kept whole, and one that starts with a signed percentage is
// cut down to it. The other wordings here give an empty string.
TEST_F(HistoryPageTest, ShortDetailKeepsASincePhraseOrALeadingPercentage)
{
    const struct
    {
        QString detail;
        QString shown;
    } cases[] = {
        { "since Mon 09:00", "since Mon 09:00" },
        { "+4% in 7 days", "+4%" },
        { kMinus + QStringLiteral("1% in 24 hours"), kMinus + QStringLiteral("1%") },
        { "in 24 hours", "" },
        { "today", "" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarHistoryPage::shortDetail(c.detail), c.shown) << c.detail.toStdString();
}

TEST_F(HistoryPageTest, CategoriesOfTheWeekWithTheirSignsAndColours)
{
    MenuBarPanelState state = sample();
    // Index 2 is the week, the same position as its row on the page. The reference points into
    // state, so the later edits through it also reach the second page built below.
    UsageHistory::Change &week = state.history->changes[2];
    week.categories = std::vector<UsageHistory::CategoryChange> {
        { "developer", "Developer", 8'100'000'000 },
        { "media", "Media", -2'000'000'000 },
        { "games", "Games", 300'000'000 },
    };
    const auto p = page(state);
    const auto rows = p->findChildren<CategoryRow *>("history.category");
    ASSERT_EQ(rows.size(), 3);
    QStringList spoken;
    // Rows are told apart by name, not position, so the test does not depend on their order.
    for (auto *row : rows) {
        spoken << row->accessibleName();
        // The direction is read from the displayed text, which ties the colour to the sign the
        // user sees.
        const bool shrank = row->amount()->text().startsWith(kMinus);
        EXPECT_EQ(row->amount()->color(), shrank ? kDarkPalette.decrease : kDarkPalette.increase);
    }
    EXPECT_TRUE(spoken.contains(QStringLiteral("Developer, +8.1 GB")));
    EXPECT_TRUE(spoken.contains(QStringLiteral("Media, ") + kMinus + QStringLiteral("2 GB")));
    for (auto *row : rows) {
        if (row->accessibleName().startsWith(QStringLiteral("Games"))) {
            // Games has no place in the summary's ranking, so its dot falls back to the neutral
            // colour.
            EXPECT_EQ(row->dot()->color(), kDarkPalette.other);
        }
        if (row->accessibleName().startsWith(QStringLiteral("Media"))) {
            EXPECT_EQ(row->dot()->color(), kDarkPalette.rank(5));
        }
    }

    // Week data with nothing that changed enough.
    for (auto &category : *week.categories)
        category.changeBytes = 5;
    const auto q = page(state);
    EXPECT_EQ(text(q.get(), "history.categories.none"), QStringLiteral("No category changed by 100 MB or more."));
}

TEST_F(HistoryPageTest, AHeadlineWithoutDirectionKeepsTheTextColour)
{
    MenuBarPanelState state = sample();
    UsageHistory::Change &week = state.history->changes[2];
    // The amount then equals the amount now, so the zero change and ratio describe a consistent
    // week in which neither direction colour applies.
    week.usedBytesThen = WidgetSample::usedBytes;
    week.changeBytes = 0;
    week.changeRatio = 0;
    const auto p = page(state);
    const auto rows = children(p.get(), "history.period");
    EXPECT_EQ(colorOf(child(rows[2], "history.amount")), kDarkPalette.primaryText());
}

} // namespace
} // namespace sorvik
