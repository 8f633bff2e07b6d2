/*
 * Checks the navigation state that pages and commands share: the selected page, a pending clean
 * with its skip set, and a counter of search focus requests. Writing the selection also decides
 * over the clean, since choosing a page other than the Overview drops both the request and the
 * skip set. The sidebar's table of pages is checked last.
 */
#include "SorvikKit/shell/NavigationModel.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

void requestClean(NavigationModel &model)
{
    model.setSelection(SidebarItem::overview);
    model.setPendingCleanSkip({ "caches", "logs" });
    model.setPendingClean(true);
}

} // namespace

TEST(NavigationModel, StartsOnTheOverviewWithNoRequests)
{
    NavigationModel model;
    EXPECT_EQ(model.selection(), SidebarItem::overview);
    EXPECT_FALSE(model.pendingClean());
    EXPECT_TRUE(model.pendingCleanSkip().empty());
    EXPECT_EQ(model.searchFocus(), 0);
}

TEST(NavigationModel, LeavingTheOverviewDropsAPendingClean)
{
    // A fresh model for each page keeps one round's drop from hiding a failure in the next.
    for (const auto item : sidebar::allCases) {
        SCOPED_TRACE(std::string(sidebar::title(item)));
        NavigationModel model;
        requestClean(model);
        model.setSelection(item);
        const bool kept = item == SidebarItem::overview;
        EXPECT_EQ(model.pendingClean(), kept);
        EXPECT_EQ(model.pendingCleanSkip().empty(), !kept);
    }
    NavigationModel model;
    requestClean(model);
    // Clearing the selection does not count as leaving for another page, so the request and its
    // skip set survive.
    model.setSelection(std::nullopt);
    EXPECT_TRUE(model.pendingClean());
    EXPECT_EQ(model.pendingCleanSkip(), (std::set<std::string> { "caches", "logs" }));
}

TEST(NavigationModel, WritingTheSamePageStillAppliesTheRule)
{
    NavigationModel model;
    model.setSelection(SidebarItem::settings);
    int published = 0;
    QObject::connect(&model, &NavigationModel::selectionChanged, [&] { ++published; });
    model.setPendingCleanSkip({ "caches" });
    model.setPendingClean(true); // a pending clean set while away from the Overview
    // Settings is already selected, yet this write is published and clears the clean. A setter
    // that returned early on an equal value would leave the clean pending.
    model.setSelection(SidebarItem::settings);
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(model.pendingClean());
    EXPECT_TRUE(model.pendingCleanSkip().empty());
}

TEST(NavigationModel, TheOverviewTakesTheSkipSetOnce)
{
    NavigationModel model;
    requestClean(model);
    EXPECT_EQ(model.takePendingCleanSkip(), (std::set<std::string> { "caches", "logs" }));
    EXPECT_TRUE(model.pendingCleanSkip().empty());
}

TEST(NavigationModel, EachSearchCommandAsksForFocusOnce)
{
    NavigationModel model;
    int focusRequests = 0;
    QObject::connect(&model, &NavigationModel::searchFocusChanged, [&] { ++focusRequests; });
    // The second round selects a page that is already selected, so only the counter, going from 1
    // to 2, tells the repeated command apart.
    for (int i = 0; i < 2; ++i) {
        model.setSelection(SidebarItem::search);
        model.setSearchFocus(model.searchFocus() + 1);
    }
    EXPECT_EQ(model.selection(), SidebarItem::search);
    EXPECT_EQ(model.searchFocus(), 2);
    EXPECT_EQ(focusRequests, 2);
}

TEST(SidebarItem, PagesInTheirFixedOrder)
{
    ASSERT_EQ(sidebar::allCases.size(), 11u);
    EXPECT_EQ(sidebar::allCases.front(), SidebarItem::search);
    EXPECT_EQ(sidebar::allCases.back(), SidebarItem::cliAgents);
    EXPECT_EQ(sidebar::allCases[9], SidebarItem::settings);
    // Each page's enum value equals its position in the table, so a new page has to go in at the
    // same place in both.
    for (std::size_t i = 0; i < sidebar::allCases.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(sidebar::allCases[i]), i);
    EXPECT_EQ(sidebar::title(SidebarItem::devtools), "DevTools");
    EXPECT_EQ(sidebar::title(SidebarItem::cliAgents), "CLI and Agents");
    EXPECT_EQ(sidebar::symbol(SidebarItem::largeFiles), "scalemass");
    EXPECT_EQ(sidebar::symbol(SidebarItem::optimize), "wrench.and.screwdriver");
}
