/*
 * Checks the clean page of the menu bar panel: which categories are ticked, what total the button
 * offers and which action a control calls. A test prepares a panel state, builds a page from it,
 * then reads widgets by name or clicks them while an ActionLog records the calls. Ticks follow
 * from the state's skipped set. A click on a row reports the category's id and leaves the tick
 * alone until the owner answers with a new state.
 */
#include "SorvikWidgetViews/pages/MenuBarCleanPage.h"

#include "SorvikWidgetViews/panel/PanelCheckbox.h"
#include "SorvikWidgetViews/panel/PanelProminentButton.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/SorvikWidgetViews/ActionLog.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

namespace sorvik {
namespace {

using test::child;
using test::children;
using test::text;

using test::kLightPalette;

class CleanPageTest : public test::ViewTest
{
protected:
    static MenuBarPanelState sample() { return WidgetSample::panel(now(), MenuBarTab::clean); }
    static std::unique_ptr<MenuBarCleanPage> page(const MenuBarPanelState &state, const MenuBarActions &actions = {})
    {
        auto p = std::make_unique<MenuBarCleanPage>(state, kLightPalette, actions);
        // Sized and shown so that the rows have a real layout, which the click positions inside
        // them depend on.
        p->resize(328, 600);
        p->show();
        return p;
    }
    static QAbstractButton *button(const QWidget *page, const char *name)
    {
        // Gives null when no such button exists. Callers use the result at once, so a check that a
        // button is absent goes through child() instead.
        return page->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
};

TEST_F(CleanPageTest, TicksFollowTheSkippedSetAndTheButtonTheTickedTotal)
{
    // Skipping app_cache and logs takes 2.1 GB off the 6.8 GB. An id without a row, such as
    // "gone", changes nothing, and with nothing ticked the button is disabled at 0 bytes.
    const struct
    {
        const char *name;
        std::set<std::string> skipped;
        std::vector<bool> ticks;
        QString button;
        bool enabled;
    } cases[] = {
        { "all ticked", {}, { true, true, true, true }, "Review and Clean 6.8 GB…", true },
        { "two unticked", { "app_cache", "logs" }, { true, false, true, false }, "Review and Clean 4.7 GB…", true },
        { "unknown ids", { "gone" }, { true, true, true, true }, "Review and Clean 6.8 GB…", true },
        { "none ticked",
          { "developer", "app_cache", "ai_agents", "logs" },
          { false, false, false, false },
          "Review and Clean 0 bytes…",
          false },
    };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample();
        state.skipped = c.skipped;
        const auto p = page(state);
        std::vector<bool> ticks;
        for (auto *row : p->findChildren<PanelCheckbox *>("clean.category"))
            ticks.push_back(row->isOn());
        EXPECT_EQ(ticks, c.ticks) << c.name;
        // The title gives the whole amount from the scan, whatever is ticked. Only the button
        // follows the ticks.
        EXPECT_EQ(text(p.get(), "clean.title"), QStringLiteral("6.8 GB safe to clean")) << c.name;
        EXPECT_EQ(text(p.get(), "clean.button"), c.button) << c.name;
        EXPECT_EQ(button(p.get(), "clean.button")->isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(CleanPageTest, RowsAndButtonsCallTheirActions)
{
    MenuBarPanelState state = sample();
    // logs starts unticked and developer ticked, so the clicks below show that a toggle reports
    // the id in either state.
    state.skipped = { "logs", "gone" };
    // The actions hold a pointer to this log, so it is declared before the page and destroyed
    // after it.
    test::ActionLog calls;
    const auto p = page(state, calls.actions());
    const auto rows = p->findChildren<PanelCheckbox *>("clean.category");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Developer, 3.9 GB"));
    // The box, the gap after it and the label all toggle, once each.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(7, rows[0]->height() / 2));
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(19, rows[1]->height() / 2));
    QTest::mouseClick(rows[3], Qt::LeftButton, {}, QPoint(rows[3]->width() - 10, rows[3]->height() / 2));
    EXPECT_EQ(calls.toggled, (std::vector<std::string> { "developer", "app_cache", "logs" }));
    EXPECT_TRUE(rows[0]->isOn()) << "the owner redraws with the new skipped set";

    QTest::mouseClick(button(p.get(), "clean.button"), Qt::LeftButton);
    QTest::mouseClick(button(p.get(), "clean.trash.button"), Qt::LeftButton);
    QTest::mouseClick(button(p.get(), "clean.optimize.button"), Qt::LeftButton);
    QTest::mouseClick(button(p.get(), "clean.scan.button"), Qt::LeftButton);
    // Toggles go to a list of their own, so this one holds just the four buttons in the order of
    // the clicks.
    EXPECT_EQ(calls.calls, (std::vector<std::string> { "clean", "trash", "optimize", "scan" }));
    EXPECT_EQ(calls.cleaned, (std::set<std::string> { "logs", "gone" })) << "passed on unchanged";
}

TEST_F(CleanPageTest, WithoutAScan)
{
    for (const bool updating : { false, true }) {
        MenuBarPanelState state = sample();
        // Without a summary neither the total nor the trash is known. The trash button stays
        // enabled beside its dash, because unknown is not the same as empty.
        state.summary.reset();
        state.updating = updating;
        const auto p = page(state);
        EXPECT_EQ(text(p.get(), "clean.hint"), QStringLiteral("Scan to see what's safe to clean."));
        EXPECT_FALSE(child(p.get(), "clean.button"));
        EXPECT_EQ(text(p.get(), "clean.trash.detail"), QStringLiteral("—"));
        EXPECT_TRUE(button(p.get(), "clean.trash.button")->isEnabled());
        EXPECT_EQ(text(p.get(), "clean.scan.detail"),
                  updating ? QStringLiteral("Updating…") : QStringLiteral("Not yet"));
        // A scan can be asked for even while the state says that one is updating.
        EXPECT_TRUE(button(p.get(), "clean.scan.button")->isEnabled());
        EXPECT_TRUE(button(p.get(), "clean.optimize.button")->isEnabled());
    }
}

TEST_F(CleanPageTest, NothingSafeToClean)
{
    MenuBarPanelState state = sample();
    // The categories are still in the summary, so the zero count alone has to hide the rows, the
    // button and the footnote.
    state.summary->safeCount = 0;
    const auto p = page(state);
    EXPECT_EQ(text(p.get(), "clean.title"), QStringLiteral("Nothing safe to clean"));
    EXPECT_EQ(text(p.get(), "clean.subtitle"), QStringLiteral("From the last scan, 2 hours ago"));
    EXPECT_TRUE(children(p.get(), "clean.category").isEmpty());
    EXPECT_FALSE(child(p.get(), "clean.button"));
    EXPECT_FALSE(child(p.get(), "clean.footnote"));
}

TEST_F(CleanPageTest, ASummaryWithoutCategoriesCleansItsSafeTotal)
{
    MenuBarPanelState state = sample();
    // With no categories to match, the skipped id cannot lower the total, so the button keeps the
    // full 6.8 GB. The click still hands the set on.
    state.summary->cleanCategories.reset();
    state.skipped = { "logs" };
    test::ActionLog calls;
    const auto p = page(state, calls.actions());
    EXPECT_TRUE(children(p.get(), "clean.category").isEmpty());
    EXPECT_EQ(text(p.get(), "clean.button"), QStringLiteral("Review and Clean 6.8 GB…"));
    ASSERT_TRUE(button(p.get(), "clean.button")->isEnabled());
    QTest::mouseClick(button(p.get(), "clean.button"), Qt::LeftButton);
    EXPECT_EQ(calls.cleaned, (std::set<std::string> { "logs" }));
    EXPECT_EQ(text(p.get(), "clean.footnote"), QStringLiteral("Disk Sorvik lists every item before deleting."));
}

TEST_F(CleanPageTest, DetailLinesNameTheFirstItems)
{
    // The rest is added only when it is above 0. Without names the line stays empty, even with 4
    // more items.
    const struct
    {
        std::vector<std::string> names;
        std::int64_t more;
        QString line;
    } cases[] = {
        { { "Cargo", "npm", "pip" }, 1, "Cargo, npm, pip, 1 more" },
        { { "Claude Code", "Codex" }, 0, "Claude Code, Codex" },
        { {}, 4, "" },
        { { "App logs" }, 12, "App logs, 12 more" },
    };
    for (const auto &c : cases) {
        WidgetSummary::CleanCategory category { "x", "X", 1, 1, c.names, c.more };
        EXPECT_EQ(MenuBarCleanPage::detailLine(category), c.line);
    }
}

TEST_F(CleanPageTest, TrashTileByWhatTheScanFound)
{
    const struct
    {
        std::optional<std::uint64_t> count;
        QString detail;
        bool enabled;
    } cases[] = { { std::nullopt, "—", true }, { 0, "Already empty", false }, { 148, "2.3 GB", true } };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample();
        if (c.count)
            state.summary->trash->count = *c.count;
        else
            state.summary->trash.reset();
        // Set for all three rows, so the trash texts must hold while the scan tile says that it is
        // updating.
        state.updating = true;
        const auto p = page(state);
        EXPECT_EQ(text(p.get(), "clean.trash.detail"), c.detail);
        EXPECT_EQ(button(p.get(), "clean.trash.button")->isEnabled(), c.enabled);
        EXPECT_EQ(text(p.get(), "clean.scan.detail"), QStringLiteral("Updating…"));
        EXPECT_TRUE(button(p.get(), "clean.scan.button")->isEnabled());
    }
    // Without the updating flag the scan tile goes back to the age of the last scan.
    const auto sampled = page(sample());
    EXPECT_EQ(text(sampled.get(), "clean.scan.detail"), QStringLiteral("2 hours ago"));
}

} // namespace
} // namespace sorvik
