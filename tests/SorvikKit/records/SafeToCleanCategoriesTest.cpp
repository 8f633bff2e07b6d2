// Safe-to-clean categories derived from findings: which findings count, how categories merge and sort,
// how contents are named and titled.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/records/FindingsResult.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Category = WidgetSummary::CleanCategory;

namespace {

// Every finding gets the title "Cache", so those without a tool all share that name under
// toolOrTitle. The defaults make a finding that counts: Safety::safe and not excluded.
Finding finding(std::string path, std::string category, std::uint64_t bytes, std::optional<std::string> tool = {},
                Safety safety = Safety::safe, bool excluded = false)
{
    Finding f;
    f.path = { std::move(path), false };
    f.category = std::move(category);
    f.allocatedBytes = bytes;
    f.tool = std::move(tool);
    f.title = "Cache";
    f.safety = safety;
    f.excluded = excluded;
    return f;
}

// The overview's naming rule: the tool, else the title.
std::string toolOrTitle(const Finding &f)
{
    return f.tool.value_or(f.title);
}

} // namespace

TEST(SafeToCleanCategories, OnlySafeNotExcludedFirstPerPath)
{
    struct Case
    {
        const char *name;
        std::vector<Finding> findings;
        // The pairs are compared as a list, so the order of the categories is tested along with
        // their sizes.
        std::vector<std::pair<std::string, std::uint64_t>> expected; // id, bytes
    };
    // Duplicates are dropped before sizes are summed. In the case with /a twice, its first finding
    // puts 10 bytes in logs, and the later 500 are ignored, which leaves developer with the 1 byte
    // of /b. Where ai_agents and developer tie at 100, their titles decide, and "AI agents" comes
    // before "Developer".
    const Case cases[] = {
        { "nothing", {}, {} },
        { "review and keep only",
          { finding("/a", "logs", 5, {}, Safety::review), finding("/b", "logs", 5, {}, Safety::keep) },
          {} },
        { "excluded only", { finding("/a", "logs", 5, {}, Safety::safe, true) }, {} },
        { "same path counts once, in the first one's category",
          { finding("/a", "logs", 10), finding("/a", "developer", 500), finding("/b", "developer", 1) },
          { { "logs", 10 }, { "developer", 1 } } },
        // "é" written composed and decomposed is one path
        { "canonically equivalent paths are one path",
          { finding("/caf\u00e9", "logs", 10), finding("/cafe\u0301", "logs", 20) },
          { { "logs", 10 } } },
        { "largest first, equal sizes by title",
          { finding("/d", "developer", 100), finding("/x", "ai_agents", 100), finding("/l", "logs", 300) },
          { { "logs", 300 }, { "ai_agents", 100 }, { "developer", 100 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::uint64_t>> got;
        for (const auto &category : uniqueSafeFindings(c.findings, toolOrTitle))
            got.emplace_back(category.id, category.bytes);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SafeToCleanCategories, NamesLargestFirstWithTiesByName)
{
    struct Case
    {
        const char *name;
        std::vector<Finding> findings;
        Category expected;
    };
    // Each expected value holds the id, title, total bytes, number of findings, up to three names,
    // and how many names were left out. In the first case B adds up to 300 + 300 = 600 and ties
    // with C, so B goes first by name. A follows with 100, and D with 50 is the one left out. The
    // total of 1350 still includes D.
    const Case cases[] = {
        { "sums per name, ties by name",
          { finding("/1", "developer", 100, "A"), finding("/2", "developer", 300, "B"),
            finding("/3", "developer", 300, "B"), finding("/4", "developer", 600, "C"),
            finding("/5", "developer", 50, "D") },
          { "developer", "Developer", 1350, 5, { "B", "C", "A" }, 1 } },
        { "one shared name",
          { finding("/1", "logs", 1, "npm"), finding("/2", "logs", 2, "npm"), finding("/3", "logs", 3, "npm") },
          { "logs", "Logs", 6, 3, { "npm" }, 0 } },
        { "exactly three names",
          { finding("/1", "logs", 1, "a"), finding("/2", "logs", 2, "b"), finding("/3", "logs", 3, "c") },
          { "logs", "Logs", 6, 3, { "c", "b", "a" }, 0 } },
        { "capitals sort before small letters",
          { finding("/1", "logs", 5, "pip"), finding("/2", "logs", 5, "Pip"), finding("/3", "logs", 5, "npm") },
          { "logs", "Logs", 15, 3, { "Pip", "npm", "pip" }, 0 } },
        { "without a tool the title names it",
          { finding("/1", "app_cache", 5), finding("/2", "app_cache", 7, "Cache"), finding("/3", "app_cache", 1, "x") },
          { "app_cache", "App caches", 13, 3, { "Cache", "x" }, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Here the whole list belongs to one category, so the first finding can supply the id.
        EXPECT_EQ(cleanCategory(c.findings.front().category, c.findings, toolOrTitle), c.expected);
    }
}

TEST(SafeToCleanCategories, CategoryTitles)
{
    // Some ids have a fixed title, such as "App caches" for app_cache. For the rest, underscores
    // become spaces and the first character is put in upper case. In "_private" that first
    // character is the space, so the p stays small.
    const std::pair<const char *, const char *> cases[] = {
        { "developer", "Developer" },
        { "ai_agents", "AI agents" },
        { "app_cache", "App caches" },
        { "device_backups", "Device backups" },
        { "trash", "Trash" },
        { "mail_downloads", "Mail downloads" },
        { "_private", " private" },
        { "\u00dfig", "SSig" }, // full upper-case mapping
        { "e\u0301t\u00e9", "E\u0301t\u00e9" }, // the whole first grapheme
        { "Logs", "Logs" }, // only the exact category is in the table
        { "", "" },
    };
    for (const auto &[category, title] : cases)
        EXPECT_EQ(categoryTitle(category), title) << category;
}

TEST(SafeToCleanCategories, FromTheFindingsFixture)
{
    const auto answer = json::decode<FindingsResult>(test::engineLine("findings.json").at("results"));
    // Categories run from largest to smallest. With equal sizes npm would come before pip, so the
    // order here shows that pip holds more bytes.
    const std::vector<Category> expected {
        { "developer", "Developer", 3758096384, 2, { "pip", "npm" }, 0 },
        // no tool: the overview's rule names it by its title
        { "app_cache", "App caches", 536870912, 1, { "Thumbnails" }, 0 },
        { "ai_agents", "AI agents", 33554432, 1, { "Codex" }, 0 },
    };
    // The whole category values are compared, so titles, counts and names are checked as well as
    // ids and sizes.
    EXPECT_EQ(uniqueSafeFindings(answer.findings, toolOrTitle), expected);
}

TEST(SafeToCleanCategories, DefaultSelectionLeavesLossyPathsOut)
{
    struct Case
    {
        Safety safety;
        bool excluded, lossy, selected;
    };
    // All three conditions must hold for a finding to start out selected: Safety::safe, not
    // excluded, and an exact path. Each of the other rows breaks just one of them.
    const Case cases[] = {
        { Safety::safe, false, false, true },  { Safety::safe, true, false, false },
        { Safety::safe, false, true, false },  { Safety::review, false, false, false },
        { Safety::keep, false, false, false },
    };
    for (const auto &c : cases) {
        Finding f = finding("/a", "logs", 1, {}, c.safety, c.excluded);
        f.path.lossy = c.lossy;
        EXPECT_EQ(f.isSelectedByDefault(), c.selected) << rawValue(c.safety) << c.excluded << c.lossy;
        // Whether a finding can be ticked depends on the path alone, so one marked review or
        // excluded starts unselected but can still be ticked by hand.
        EXPECT_EQ(f.canBeTicked(), !c.lossy);
    }
}
