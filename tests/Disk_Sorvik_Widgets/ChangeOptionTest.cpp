/*
 * Pins down the texts and mappings of the widget's change setting, and the list of widgets the
 * bundle declares. Stored text is parsed to an option, and from there the option is turned back
 * into text, into a period and into its menu wording, so one table row covers the round trip.
 */
#include "Disk_Sorvik_Widgets/bundle/ChangeOption.h"
#include "Disk_Sorvik_Widgets/bundle/DiskSorvikWidgets.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

TEST(ChangeOption, MapsToThePeriodOfTheSameNameExactly)
{
    struct Row
    {
        std::string_view raw;
        std::optional<ChangeOption> option;
        std::optional<ChangePeriod> period;
        std::string_view display;
    };
    // "off" is a valid option without a period, whereas the last three rows are no options at all:
    // matching is case-sensitive, and an unknown or empty text gives nullopt instead of the
    // default.
    const Row rows[] = {
        { "off", ChangeOption::off, std::nullopt, "Off" },
        { "hour", ChangeOption::hour, ChangePeriod::hour, "Last hour" },
        { "day", ChangeOption::day, ChangePeriod::day, "Last 24 hours" },
        { "week", ChangeOption::week, ChangePeriod::week, "Last 7 days" },
        { "month", ChangeOption::month, ChangePeriod::month, "Last 30 days" },
        { "Week", std::nullopt, std::nullopt, "" },
        { "year", std::nullopt, std::nullopt, "" },
        { "", std::nullopt, std::nullopt, "" },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(changeoption::fromRaw(row.raw), row.option) << row.raw;
        // Rows without an option end here, since the calls below dereference it.
        if (!row.option)
            continue;
        EXPECT_EQ(changeoption::rawValue(*row.option), row.raw);
        EXPECT_EQ(changeoption::period(*row.option), row.period) << row.raw;
        EXPECT_EQ(changeoption::displayText(*row.option), row.display);
    }
    EXPECT_EQ(changeoption::kDefault, ChangeOption::week);
}

TEST(DiskSorvikWidgets, OnlyTheConfigurableWidgetIsOfferedAndBothShareOneKind)
{
    const auto &all = DiskSorvikWidgets::widgets();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].configurable);
    EXPECT_EQ(all[0].families,
              (std::vector { WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge }));
    // The second entry has the same kind and texts but no families, and offered() leaves it out.
    EXPECT_TRUE(all[1].families.empty());
    for (const auto &widget : all) {
        EXPECT_EQ(widget.kind, "com.qetra.DiskSorvik.disk");
        EXPECT_EQ(widget.displayName, "Disk");
        EXPECT_EQ(widget.description, "Used space, what's safe to clean, and disk activity.");
    }
    EXPECT_EQ(DiskSorvikWidgets::offered(), std::vector { all[0] });
    // The extra large family has no size of its own and falls back to medium.
    EXPECT_EQ(widgetfamily::size(WidgetFamily::systemExtraLarge), WidgetSize::medium);
    EXPECT_EQ(widgetfamily::size(WidgetFamily::systemSmall), WidgetSize::small);
    EXPECT_EQ(widgetfamily::size(WidgetFamily::systemLarge), WidgetSize::large);
}

} // namespace
} // namespace sorvik
