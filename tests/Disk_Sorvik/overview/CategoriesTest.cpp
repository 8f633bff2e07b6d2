// The Used Space card: one row per slice with its size and share, rows of categories with a page of
// their own open it, only the hidden space explains itself, the pointer marks one slice at a time, and
// "Browse Folders" hides (keeping its place) while the cards are edited.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/overview/CategoriesView.h"
#include "Disk_Sorvik/overview/CategoryListRow.h"
#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/HoveredSegment.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// The tests feed slices to the categories view and then act on its rows as a user would: by mouse,
// by accessibility action and by enter and leave events. A click on a row shows in the
// navigation's selection, and the marked slice in a shared HoveredSegment. Setting new slices
// either updates the existing rows or replaces them, depending on whether the slices are the same,
// so row pointers must be looked up again after a change. The editing flag is shared with the view
// too, and the browse button follows it.
UsageSegment bucket(const std::string &id, double fraction = 0.1)
{
    return { id, UsageSegment::Kind::forBucket(id), "Label " + id, 1'000'000, fraction };
}

// Its kind is given directly instead of being derived from the id. Size and share differ from
// those of bucket(), so figures shown in the wrong row would stand out.
UsageSegment hidden()
{
    return { "hidden", UsageSegment::Kind::hidden(), "Hidden space", 2'000'000, 0.2 };
}

// The rig is the base class, so its model exists before the view that uses its navigation. By
// default the page check accepts each page; a test can pass a stricter one.
struct Card : test::OverviewRig
{
    explicit Card(CategoriesView::PageCheck pages = [](SidebarItem) { return true; })
        : view(
              model.navigation(), hovered, editing, [this] { ++browsed; }, std::move(pages))
    {
        // Starting on the overview page makes any navigation caused by a row visible as a change
        // of selection.
        model.navigation().setSelection(SidebarItem::overview);
    }

    // Searches the rows the view has now and returns null for an id without one. The pointer is
    // good only while the view keeps that row, which setSegments may end.
    CategoryListRow *row(const std::string &id) const
    {
        for (CategoryListRow *r : view.rows())
            if (r->segment().id == id)
                return r;
        return nullptr;
    }

    // The view is built from these members, so they are declared before it: they are ready when it
    // is constructed and still there when it is destroyed.
    HoveredSegment hovered;
    EditingFlag editing;
    int browsed = 0;
    CategoriesView view;
};

TEST(Categories, RowsOfCategoriesWithAPageOpenIt)
{
    Card card;
    card.view.setSegments({ bucket("applications"),
                            bucket("app_data"),
                            bucket("developer"),
                            bucket("ai_agents"),
                            bucket("documents"),
                            hidden(),
                            { "other", UsageSegment::Kind::other(), "Other", 5, 0.01 } });
    struct Case
    {
        const char *id;
        // Empty for a row that leads nowhere. Such a row must have no hint, the role of static
        // text and no effect when clicked.
        std::optional<SidebarItem> page;
        const char *hint;
    };
    const Case cases[] = {
        { "applications", SidebarItem::apps, "Opens Apps" },
        { "app_data", SidebarItem::apps, "Opens Apps" },
        { "developer", SidebarItem::devtools, "Opens DevTools" },
        { "ai_agents", SidebarItem::aiAgents, "Opens AI Agents" },
        { "documents", std::nullopt, "" },
        { "hidden", std::nullopt, "" },
        { "other", std::nullopt, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        CategoryListRow *row = card.row(c.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->page(), c.page);
        EXPECT_EQ(row->accessibleDescription(), QString::fromUtf8(c.hint));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(accessible);
        // The role tells a screen reader whether the row can be pressed, so it has to agree with
        // the page.
        EXPECT_EQ(accessible->role(), c.page ? QAccessible::Button : QAccessible::StaticText);

        // Reset for each case, because the one before may have left another page selected. A row
        // without a page must then leave the overview selected, which is what value_or expects.
        card.model.navigation().setSelection(SidebarItem::overview);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(card.model.navigation().selection(), c.page.value_or(SidebarItem::overview));
        if (c.page) {
            card.model.navigation().setSelection(SidebarItem::overview);
            // Goes through the accessibility interface rather than a mouse event, so it tests a
            // second way to the same page. The selection is set back first, or the earlier click
            // would satisfy the check.
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(card.model.navigation().selection(), c.page) << "assistive technologies press it too";
        }
        // The comparison is true for each id except "hidden", so the tooltip must be empty for
        // those and filled for that one.
        EXPECT_EQ(row->toolTip().isEmpty(), std::string(c.id) != "hidden") << "only hidden space explains itself";
    }
}

TEST(Categories, ACategoryWhosePageTheAppLacksIsAPlainRow)
{
    // With this check DevTools is refused, so the "developer" slice, which opens that page in the
    // test above, must neither look clickable nor navigate.
    Card card([](SidebarItem item) { return item == SidebarItem::apps; });
    card.view.setSegments({ bucket("applications"), bucket("developer") });
    EXPECT_TRUE(card.row("applications")->isClickable());
    EXPECT_FALSE(card.row("developer")->isClickable());
    QTest::mouseClick(card.row("developer"), Qt::LeftButton);
    EXPECT_EQ(card.model.navigation().selection(), SidebarItem::overview);
}

TEST(Categories, OneDividerBetweenEachTwoRowsAndSharesAsText)
{
    Card card;
    // A share of 0.4 % would round to 0 %, which would read as nothing at all. It is shown as
    // "<1%", while an exact 0 further down is "0%".
    card.view.setSegments({ bucket("a", 0.004) });
    EXPECT_EQ(card.view.rows().size(), 1u);
    EXPECT_EQ(card.view.dividers(), 0);
    EXPECT_EQ(card.row("a")->shareText(), QStringLiteral("<1%"));

    card.view.setSegments({ bucket("a", 0), bucket("b", 0.5), hidden() });
    EXPECT_EQ(card.view.rows().size(), 3u);
    EXPECT_EQ(card.view.dividers(), 2);
    EXPECT_EQ(card.row("a")->shareText(), QStringLiteral("0%"));
    EXPECT_EQ(card.row("b")->shareText(), QStringLiteral("50%"));
    EXPECT_EQ(card.row("b")->sizeText(), QStringLiteral("1 MB"));
}

// The live free space changes the hidden slice every few seconds: the same slices keep their rows and
// show the new figures; other slices get rows of their own.
TEST(Categories, NewSizesOfTheSameSlicesKeepTheirRows)
{
    Card card;
    card.view.setSegments({ bucket("a"), hidden() });
    // A QPointer turns null when its object is deleted, which is how the test tells a row that was
    // kept from a new one at the same place.
    const QPointer<CategoryListRow> first = card.view.rows()[0];
    const QPointer<CategoryListRow> second = card.view.rows()[1];

    auto grown = hidden();
    grown.bytes = 3'000'000;
    grown.fraction = 0.3;
    // The ids and their order are unchanged, only the figures of the second slice differ, so the
    // same row objects must come back.
    card.view.setSegments({ bucket("a"), grown });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(card.view.rows(), (std::vector<CategoryListRow *> { first, second }));
    EXPECT_EQ(second->sizeText(), QStringLiteral("3 MB"));
    EXPECT_EQ(second->shareText(), QStringLiteral("30%"));
    // The name read out by assistive technologies is set apart from the visible text and has to
    // follow the new size too.
    EXPECT_TRUE(second->accessibleName().contains(QStringLiteral("3 MB")));

    card.view.setSegments({ bucket("a"), bucket("b"), grown });
    // Slice "a" is still in the list, but its old row is gone: a different set of slices replaces
    // the rows, including those of slices that stayed.
    EXPECT_FALSE(first);
    EXPECT_EQ(card.view.rows().size(), 3u);
    EXPECT_EQ(card.view.dividers(), 2);
}

TEST(Categories, ThePointerMarksOneSliceAtATime)
{
    Card card;
    card.view.setSegments({ bucket("a"), bucket("b") });
    card.view.show();
    CategoryListRow *a = card.row("a");
    CategoryListRow *b = card.row("b");
    // The events are made by hand so that the test decides their order; a real pointer wouldn't
    // allow that.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    QCoreApplication::sendEvent(a, &enter);
    EXPECT_EQ(card.hovered.id(), "a");
    EXPECT_TRUE(a->isHighlighted());
    // B's entry may come before A's exit: A's exit leaves B's mark alone.
    QCoreApplication::sendEvent(b, &enter);
    // At this point the mark belongs to B. If leaving cleared it without comparing ids, B would
    // lose its highlight under the pointer.
    QCoreApplication::sendEvent(a, &leave);
    EXPECT_EQ(card.hovered.id(), "b");
    EXPECT_FALSE(a->isHighlighted());
    QCoreApplication::sendEvent(b, &leave);
    EXPECT_EQ(card.hovered.id(), std::nullopt);
}

TEST(Categories, BrowseFoldersHidesWhileEditedAndKeepsItsPlace)
{
    Card card;
    card.view.setSegments({ bucket("a") });
    card.view.resize(500, 200);
    card.view.show();
    QPushButton *browse = card.view.browseButton();
    ASSERT_TRUE(browse);
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(card.browsed, 1);

    // Taken while the button is visible, to compare with the hint once it is hidden. A hidden
    // widget normally gives up its place in a Qt layout, so the view has to reserve it.
    const int height = card.view.sizeHint().height();
    card.editing.set(true);
    EXPECT_FALSE(browse->isVisible());
    EXPECT_EQ(card.view.sizeHint().height(), height) << "the card keeps its size";
    card.editing.set(false);
    EXPECT_TRUE(browse->isVisible());

    // Without a folder browser to open there is no button.
    CategoriesView bare(card.model.navigation(), card.hovered, card.editing, {}, {});
    EXPECT_EQ(bare.browseButton(), nullptr);
}

} // namespace
