// disksorvik: links reaching the app: the page each destination selects, the clean request, the links
// that lead into a task, the scan links and their refusals, staying in the background, and the rescan
// that follows a link when the app was already in front.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Started, idle and stale (a rescan would be due), in the background, showing Settings.
struct LinkRig : test::AppRig
{
    // 61 s is just past the 60 s after which a scan counts as stale. Settings is chosen because
    // the links here lead mostly to other pages, so a link that changes nothing can be told from
    // one that selects the overview.
    LinkRig()
    {
        startIdle();
        clock.advance(61s);
        model.navigation().setSelection(SidebarItem::settings);
    }

    // Whether the link left its stamp: a stamped app does not rescan for 10 s.
    bool stamped()
    {
        // Works by trying: it asks for the automatic rescan and sees whether a scan was sent. This
        // has two consequences. If nothing holds the rescan off, the call itself starts a scan, so
        // it belongs after the other checks. And it returns true for whatever holds rescans off,
        // such as a pending clean or an open review, not for the stamp alone.
        const auto before = scans();
        model.rescanIfStale(false);
        run();
        return scans() == before;
    }
};

// Takes args by value and puts the scope's arguments last, the order the engine requests are
// compared in. For the drive, { "report" } becomes { "report", "--scope", "drive" }.
std::vector<std::string> withScope(std::vector<std::string> args, const ScanScope &scope)
{
    for (auto &argument : scope.arguments())
        args.push_back(argument);
    return args;
}

} // namespace

TEST(AppModelLinks, EachDestinationSelectsItsPage)
{
    struct Case
    {
        const char *url;
        std::optional<SidebarItem> page;
        // Whether the link starts the quiet time in which the app does not rescan by itself.
        bool stamps;
    };
    // Scheme and destination are matched without regard to case. A page of settings on a row other
    // than the settings link means that the selection stayed where the rig put it; confirm is such
    // a row, yet it leaves a stamp, so the two columns are independent.
    const Case cases[] = {
        { "disksorvik://overview", SidebarItem::overview, false },
        { "disksorvik://settings", SidebarItem::settings, false },
        { "disksorvik://optimize", SidebarItem::optimize, false },
        { "disksorvik://activity", SidebarItem::activity, false },
        { "disksorvik://search?q=invoices", SidebarItem::search, false },
        { "disksorvik://search", SidebarItem::search, false },
        { "DiskSorvik://OVERVIEW", SidebarItem::overview, false },
        { "disksorvik://trash", SidebarItem::overview, true },
        { "disksorvik://confirm", SidebarItem::settings, true },
        // Links that name nothing we know change nothing, yet still bring the app to the front.
        { "disksorvik://nowhere", SidebarItem::settings, false },
        { "https://example.com/overview", SidebarItem::settings, false },
        { "disksorvik:", SidebarItem::settings, false },
        { "", SidebarItem::settings, false },
        { "disksorvik://%%%", SidebarItem::settings, false },
        { "overview", SidebarItem::settings, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        LinkRig rig;
        rig.model.open(c.url);
        rig.run();
        EXPECT_EQ(rig.model.navigation().selection(), c.page);
        EXPECT_EQ(rig.activation.activations, 1);
        EXPECT_FALSE(rig.model.navigation().pendingClean());
        // Comes last because on a link without a stamp this check starts a scan.
        EXPECT_EQ(rig.stamped(), c.stamps);
    }
}

TEST(AppModelLinks, CleanLinkRaisesTheRequestOnTheOverviewWithItsSkippedCategories)
{
    LinkRig rig;
    rig.model.open("disksorvik://clean?skip=xcode,caches,,npm");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    EXPECT_TRUE(rig.model.navigation().pendingClean());
    // The empty entry between the two commas is dropped, and the rest is compared as a set, so the
    // order in the link does not matter: xcode,caches,,npm gives caches, npm and xcode.
    EXPECT_EQ(rig.model.navigation().pendingCleanSkip(), (std::set<std::string> { "caches", "npm", "xcode" }));

    // The request holds off rescans until it is taken or dropped; leaving the page drops it.
    EXPECT_TRUE(rig.stamped());
    // Moves past the 10 s of the link's stamp, which leaves the request as the only thing that can
    // hold a rescan.
    rig.clock.advance(11s);
    EXPECT_TRUE(rig.stamped()) << "the pending clean alone still holds rescans off";
    rig.model.navigation().setSelection(SidebarItem::largeFiles);
    EXPECT_FALSE(rig.model.navigation().pendingClean());
    EXPECT_TRUE(rig.model.navigation().pendingCleanSkip().empty());
    // With the stamp run out and the request dropped, the stale scan is free to be repeated.
    EXPECT_FALSE(rig.stamped());
}

TEST(AppModelLinks, ScanLinkWithAFolderSwitchesScopeAndScansIt)
{
    test::TempDir folder;
    LinkRig rig;
    // Held before the link opens, so the load of the folder's saved scan stays open and the test
    // decides how it ends.
    rig.engine.hold("report");
    const ScanScope scope = ScanScope::forFolder(folder.path().string());
    rig.model.open("disksorvik://scan?path=" + folder.path().string() + "&refresh=1");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    EXPECT_EQ(rig.model.scan().scope(), scope);
    // The saved scan is asked for first, even though the link says refresh=1.
    EXPECT_EQ(rig.engine.last("report").args, withScope({ "report" }, scope));

    // not_found means the folder has no saved scan; only after this answer does the real scan go
    // out.
    rig.engine.finish(rig.engine.last("report"), "not_found");
    rig.run();
    EXPECT_EQ(rig.engine.last("scan").args, withScope({ "scan", "--progress" }, scope));
}

TEST(AppModelLinks, ScanLinkWithoutAPathScansTheWholeDrive)
{
    test::TempDir folder;
    LinkRig rig;
    // Moves away from the drive first, otherwise the scope check below would hold even if the link
    // left the scope alone.
    rig.model.scan().select(ScanScope::forFolder(folder.path().string()), false);
    rig.run();
    // Counted after the switch has settled, so the one extra scan can only come from the link.
    const auto before = rig.scans();
    rig.model.open("disksorvik://scan");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    EXPECT_EQ(rig.model.scan().scope(), ScanScope::drive());
    EXPECT_EQ(rig.scans(), before + 1);
    EXPECT_EQ(rig.engine.last("scan").args, withScope({ "scan", "--progress" }, ScanScope::drive()));
}

TEST(AppModelLinks, ScanLinkNamingNoExistingFolderIsRefused)
{
    test::TempDir folder;
    const std::string file = folder.write("notes.txt", "x").string();
    // Three ways to miss: a path that does not exist, one that exists but is a file, and one that
    // is not absolute.
    for (const std::string &path : { std::string("/no/such/folder"), file, std::string("relative/folder") }) {
        SCOPED_TRACE(path);
        LinkRig rig;
        // Counts requests of every kind rather than scans, so even a load of a saved scan would
        // show up as a difference.
        const auto before = rig.engine.requests().size();
        rig.model.open("disksorvik://scan?path=" + path);
        rig.run();
        EXPECT_EQ(rig.model.scan().scope(), ScanScope::drive());
        EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::settings);
        EXPECT_EQ(rig.engine.requests().size(), before) << "no scan, not even of the whole drive";
    }
}

TEST(AppModelLinks, MonitorsRefreshLinkStaysInTheBackgroundAndOnlyRefreshesTheDrive)
{
    test::TempDir folder;
    for (const bool driveScope : { true, false }) {
        SCOPED_TRACE(driveScope ? "drive" : "folder");
        LinkRig rig;
        if (!driveScope) {
            rig.model.scan().select(ScanScope::forFolder(folder.path().string()), false);
            rig.run();
            // Another 61 s after the switch, so that a fresh scan cannot be the reason why the
            // folder case starts none.
            rig.clock.advance(61s);
        }
        // In front, an ordinary link would also apply the stale rule. The folder case expects no
        // scan at all, which shows that the background link skips that rule and does not merely
        // skip its own refresh.
        rig.activation.active = true;
        const auto before = rig.scans();
        rig.model.open("disksorvik://scan?background=1&refresh=1");
        rig.run();
        EXPECT_EQ(rig.activation.activations, 0);
        EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::settings);
        EXPECT_EQ(rig.scans(), before + (driveScope ? 1 : 0));
    }
}

TEST(AppModelLinks, OnlyTheMonitorsRefreshMayStayInTheBackground)
{
    // Each link misses part of the one accepted form: another destination, no refresh, background
    // given as true instead of 1, and a task link. All of them must activate the app as usual.
    for (const char *url : { "disksorvik://overview?background=1", "disksorvik://scan?background=1",
                             "disksorvik://scan?background=true&refresh=1", "disksorvik://trash?background=1" }) {
        SCOPED_TRACE(url);
        LinkRig rig;
        rig.model.open(url);
        rig.run();
        EXPECT_EQ(rig.activation.activations, 1);
    }
}

TEST(AppModelLinks, LinkToAnAppAlreadyInFrontAppliesTheRescanRuleAfterActivation)
{
    for (const bool active : { true, false }) {
        SCOPED_TRACE(active ? "in front" : "in the background");
        LinkRig rig;
        rig.activation.active = active;
        const auto before = rig.scans();
        rig.model.open("disksorvik://overview");
        rig.run();
        // An app in the background gets the rule from becameActive once it comes forward, so the
        // link adds no scan of its own. An app already in front sees no such change, so the link
        // has to apply the rule itself.
        EXPECT_EQ(rig.scans(), before + (active ? 1 : 0));
    }
}

TEST(AppModelLinks, TaskLinkInFrontStartsNoRescanOfItsOwn)
{
    LinkRig rig;
    rig.activation.active = true;
    const auto before = rig.scans();
    rig.model.open("disksorvik://trash");
    rig.run();
    // The rig is stale and in front, just as in the test above where an overview link scans, but a
    // task link holds rescans off before the rule is applied.
    EXPECT_EQ(rig.scans(), before);
}

TEST(AppModelLinks, SearchLinkSetsTheQueryWithItsTextAndDefaultFilters)
{
    LinkRig rig;
    SearchQuery filtered = SearchQuery::withText("old");
    // A filter other than the default, so the comparison below fails if the link replaces only the
    // text and keeps the rest of the old query.
    filtered.size = SearchQuery::Size::over1GB;
    rig.model.search().setQuery(filtered);

    rig.model.open("disksorvik://search?q=tax%20receipts");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::search);
    EXPECT_EQ(rig.model.search().query(), SearchQuery::withText("tax receipts"));

    // The page hands the store the scan on show; the link's words are searched in its scope.
    rig.engine.hold("search");
    rig.model.search().prepare(rig.model.scan().report(), rig.model.scan().scope());
    rig.run();
    // The query is split at the space: the link's tax%20receipts reaches the engine as two
    // arguments, tax and receipts, with the scope after the options.
    EXPECT_EQ(rig.engine.last("search").args,
              withScope({ "search", "tax", "receipts", "--limit", "500", "--no-save" }, rig.model.scan().scope()));

    // A link without words only shows the page.
    rig.model.navigation().setSelection(SidebarItem::settings);
    rig.model.open("disksorvik://search");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::search);
    EXPECT_EQ(rig.model.search().query(), SearchQuery::withText("tax receipts"));
}

TEST(AppModelLinks, TrashLinkOpensTheTrashReviewOnlyWhenIdleWithAReport)
{
    LinkRig rig;
    // The review opens only with a report at hand, so without this the checks below would fail for
    // another reason.
    ASSERT_TRUE(rig.model.scan().report());
    rig.model.open("disksorvik://trash");
    rig.run();
    EXPECT_EQ(rig.model.navigation().selection(), SidebarItem::overview);
    EXPECT_TRUE(rig.model.trash().isReviewing());
    // While the review shows, nothing rescans by itself, even after the link's quiet time.
    rig.clock.advance(11s);
    // Here true means that the open review holds the rescan; the link's stamp ran out with the 11
    // s above.
    EXPECT_TRUE(rig.stamped());
    rig.model.trash().setReviewing(false);
    EXPECT_FALSE(rig.stamped());

    // The scan is held open, so the app is still busy when the link arrives. The page is selected
    // all the same, but the review does not open.
    LinkRig busy;
    busy.engine.hold("scan");
    busy.model.scan().scan();
    busy.run();
    busy.model.open("disksorvik://trash");
    busy.run();
    EXPECT_EQ(busy.model.navigation().selection(), SidebarItem::overview);
    EXPECT_FALSE(busy.model.trash().isReviewing());
}
