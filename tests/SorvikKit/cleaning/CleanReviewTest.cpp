// The Safe to Clean review: what it lists and ticks, the running counts, the three lists it hands on
// and the main button, including the categories left out this time.

#include "SorvikKit/approvals/CleanReview.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Paths = std::vector<std::string>;
using State = CleanReview::State;
using Kind = CleanReview::PrimaryAction::Kind;

namespace {

// The defaults describe a finding the review lists and ticks; a row names the exclusion, the
// safety level or the lossy flag when it departs from that.
Finding finding(std::string path, std::string category, std::string title, std::uint64_t bytes, bool excluded = false,
                Safety safety = Safety::safe, bool lossy = false)
{
    Finding shown;
    shown.path = { std::move(path), lossy };
    shown.category = std::move(category);
    shown.title = std::move(title);
    shown.allocatedBytes = bytes;
    shown.excluded = excluded;
    shown.safety = safety;
    return shown;
}

// Eight rows, five of them listed: the repeated path, the row with Safety::review and the lossy
// path drop out. The developer sizes are 300 + 500 + 100 + 50 = 950, and logs adds 40.
const std::vector<Finding> kFindings = {
    finding("/h/.cache/pip", "developer", "pip cache", 300),
    finding("/h/.npm/_cacache", "developer", "npm cache", 500),
    finding("/h/.npm/_logs", "developer", "npm cache", 100),
    finding("/h/.cache/old", "developer", "npm cache", 50, true),
    finding("/h/.local/state/app.log", "logs", "Logs", 40),
    finding("/h/.cache/pip", "developer", "pip cache", 999), // a later duplicate path is dropped
    finding("/h/Docs", "developer", "docs", 10, false, Safety::review),
    finding("/h/l\xff", "logs", "Logs", 10, false, Safety::safe, true),
};

} // namespace

TEST(CleanReview, BuildsSectionsAndTicksWhatIsNeitherExcludedNorSkipped)
{
    const CleanReview review(kFindings, {});
    EXPECT_EQ(review.totalCount(), 5u);
    ASSERT_EQ(review.sections().size(), 2u);
    const auto &developer = review.sections()[0];
    EXPECT_EQ(developer.title, "Developer");
    // The excluded 50 bytes count towards the section's size, but not towards the ticked bytes
    // below, which are 300 + 500 + 100 + 40 = 940.
    EXPECT_EQ(developer.allocatedBytes, 950u);
    ASSERT_EQ(developer.groups.size(), 2u);
    // The group of 650 bytes comes before the one of 300, although the smaller one is first in the
    // input.
    EXPECT_EQ(developer.groups[0].id, "developer:npm cache");
    // Excluded findings go last in their group.
    EXPECT_EQ(developer.groups[0].findings.back().id(), "/h/.cache/old");
    EXPECT_EQ(review.tickedPaths(),
              (Paths { "/h/.npm/_cacache", "/h/.npm/_logs", "/h/.cache/pip", "/h/.local/state/app.log" }));
    EXPECT_EQ(review.tickedBytes(), 940u);
    EXPECT_EQ(review.state(developer), State::mixed);
    EXPECT_TRUE(review.hasUnticked());
    EXPECT_EQ(review.primaryAction().kind, Kind::clean);
    // rfind from position 0 tests for a prefix, which leaves the formatted size after the bracket
    // open.
    EXPECT_EQ(review.primaryAction().title.rfind("Clean 4 Items (", 0), 0u);
    EXPECT_EQ(CleanReview::title("mail_downloads"), "Mail downloads");
    EXPECT_EQ(CleanReview::title(""), "");
}

TEST(CleanReview, TicksKeepTheCountsAndDecideTheListsHandedOn)
{
    CleanReview review(kFindings, {});
    // A copy of the group, taken before any change. state() and setGroup() still work with it
    // later because the ticks live in the review.
    const auto npm = review.sections()[0].groups[0];
    review.setTicked("/h/.npm/_logs", false);
    EXPECT_EQ(review.state(npm), State::mixed);
    review.setTicked("/h/.cache/old", true); // excluded before: ticking includes it again
    review.setTicked("/nowhere", true);
    EXPECT_EQ(review.tickedCount(), 4u);
    // Changes are measured against the starting exclusions: one path newly excluded, one included
    // again. The unknown path leaves no trace, and the count stays 4 - 1 + 1 = 4.
    EXPECT_EQ(review.changes(), (CleanReview::Changes { { "/h/.npm/_logs" }, { "/h/.cache/old" } }));

    review.setSection(review.sections()[0], false);
    review.setSection(review.sections()[1], false);
    EXPECT_EQ(review.tickedCount(), 0u);
    EXPECT_EQ(review.tickedBytes(), 0u);
    EXPECT_EQ(review.state(npm), State::off);
    // Five findings are unticked, but one was excluded from the start, so four are left to
    // exclude.
    EXPECT_EQ(review.primaryAction(), (CleanReview::PrimaryAction { Kind::exclude, "Exclude 4 Items" }));
    review.setGroup(npm, true);
    EXPECT_EQ(review.state(npm), State::on);

    // The one finding is excluded already, so there is neither anything to clean nor any new
    // exclusion to save.
    const CleanReview allExcluded({ finding("/x", "logs", "Logs", 1, true) }, {});
    EXPECT_EQ(allExcluded.primaryAction(), (CleanReview::PrimaryAction { Kind::none, "Clean" }));
    EXPECT_TRUE(allExcluded.hasUnticked());
}

TEST(CleanReview, SkippedCategoriesStayWithoutBeingExcluded)
{
    // Skipping unticks a category for this review without putting its paths in the exclude list.
    CleanReview skipped(kFindings, { "logs" });
    EXPECT_FALSE(skipped.isTicked("/h/.local/state/app.log"));
    EXPECT_EQ(skipped.skippedTitles(), Paths { "Logs" });
    EXPECT_TRUE(skipped.changes().exclude.empty());
    skipped.setTicked("/h/.local/state/app.log", true);
    EXPECT_EQ(skipped.untickedSkipped(), 0u);

    // Only one category: every other one is left out, even one the card's list did not know.
    const CleanReview only(kFindings, {}, std::string("logs"));
    EXPECT_EQ(only.tickedPaths(), Paths { "/h/.local/state/app.log" });
    EXPECT_EQ(only.skippedTitles(), Paths { "Developer" });
    EXPECT_TRUE(only.changes().exclude.empty());
    // The three unticked developer findings; the one excluded beforehand is not counted.
    EXPECT_EQ(only.untickedSkipped(), 3u);
}
