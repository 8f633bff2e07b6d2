// The card grid and its editing: which cards it shows and in which order, hiding and adding cards (kept
// in the preferences) and Reset, how editing begins and ends, dragging a card into another's place, the
// menus of a card, the actions assistive technologies offer, and the grid with every card hidden.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/overview/CardChrome.h"
#include "Disk_Sorvik/overview/EditOverlay.h"
#include "Disk_Sorvik/overview/HideBadge.h"
#include "Disk_Sorvik/overview/OverviewCards.h"
#include "Disk_Sorvik/overview/ShownReport.h"
#include "Disk_Sorvik/shell/EditOverviewActions.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace sorvik;

namespace {

using enum OverviewCard;

// Cards of the test's own: a label for each card the set names.
CardLookup cardsOf(std::set<OverviewCard> cards)
{
    // The set is captured by value because the lookup outlives this call. An empty factory stands
    // for a card without a view, which the grid leaves out even when the layout has it visible.
    return [cards](OverviewCard card) -> CardFactory {
        if (!cards.count(card))
            return {};
        return [card](CardContext &) -> QWidget * {
            auto *label = new QLabel(QString::fromUtf8(overviewcard::title(card).data()));
            label->setMinimumHeight(120);
            return label;
        };
    };
}

// A set sorts by enum value, so it tells membership but not layout order; tests that need the
// order walk allCases instead.
const std::set<OverviewCard> kAll { usedSpace, clean, change, largest, activity };

// The grid on the rig's stores, with label cards and an empty report. layout() is the store the
// grid follows, while saved() builds a second store from the same settings and so sees just what
// was written there.
struct Grid : test::OverviewRig
{
    explicit Grid(CardLookup cards = cardsOf(kAll))
        : grid(stores, shown, {}, std::move(cards))
    {
        // Wide enough for two columns, and high enough to leave a free strip below the cards for
        // the presses at y = 880.
        grid.resize(1000, 900);
        grid.show();
    }

    OverviewLayoutStore &layout() { return model.overviewLayout(); }
    // The layout as the preferences hold it now.
    OverviewLayout saved() { return OverviewLayoutStore(settings).layout(); }

    // Qt lays out again through posted events; this delivers them now. Call it before centreOf(),
    // which reads geometry that may be stale until then.
    void laidOut() { QCoreApplication::sendPostedEvents(); }

    QPoint centreOf(OverviewCard card) { return grid.chrome(card)->geometry().center(); }

    ShownReport shown { ScanReport {} };
    OverviewCards grid;
};

namespace {

// The cards the app has a view for, in the default order.
std::vector<OverviewCard> registeredCards()
{
    std::vector<OverviewCard> existing;
    for (const OverviewCard card : overviewcard::allCases)
        if (CardRegistry::has(card))
            existing.push_back(card);
    return existing;
}

} // namespace

TEST(OverviewCards, ShowsTheVisibleCardsTheAppHasInLayoutOrder)
{
    // clean and activity stay visible in the layout but have no factory here, so they are skipped
    // and the others keep their order.
    Grid some(cardsOf({ usedSpace, change, largest }));
    EXPECT_EQ(some.grid.shownCards(), (std::vector { usedSpace, change, largest }));
    some.layout().update([](const OverviewLayout &l) { return l.move(largest, 0); });
    EXPECT_EQ(some.grid.shownCards(), (std::vector { largest, usedSpace, change }));

    // The app's own table: only the cards it has a view for.
    Grid app(CardRegistry::lookup());
    EXPECT_EQ(app.grid.shownCards(), registeredCards());
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_TRUE(CardRegistry::has(usedSpace));
}

TEST(OverviewCards, HidingAndAddingAreKeptAndResetRestoresTheDefault)
{
    // Hiding every card empties the grid.
    Grid g;
    std::vector<OverviewCard> existing;
    for (const OverviewCard card : overviewcard::allCases)
        if (kAll.count(card))
            existing.push_back(card);
    g.layout().beginEditing(false);
    HideBadge *badge = g.grid.badge(usedSpace);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->toolTip(), QStringLiteral("Hide Used Space"));
    // Each badge is looked up anew, and asserted, because hiding one card must leave the badges of
    // the remaining ones in place.
    for (const OverviewCard card : existing) {
        ASSERT_TRUE(g.grid.badge(card));
        g.grid.badge(card)->click();
    }
    EXPECT_TRUE(g.grid.shownCards().empty());
    EXPECT_EQ(g.saved().hiddenCards(), existing) << "kept in the preferences at once";
    EXPECT_TRUE(g.grid.emptyState()->isVisibleTo(&g.grid));

    // The toolbar's Add Card brings one back, at the end.
    EditOverviewActions actions(g.layout());
    ASSERT_EQ(actions.addCard()->menu()->actions().size(), qsizetype(existing.size()));
    actions.addCard()->menu()->actions().front()->trigger();
    EXPECT_EQ(g.grid.shownCards(), std::vector { existing.front() });
    EXPECT_EQ(g.saved().cards().back(), existing.front());

    // Changes visibility and width in one update, on top of the order that Add Card altered, so
    // that reset has all three to undo.
    g.layout().update([](const OverviewLayout &l) { return l.hide(usedSpace).setWidth(CardWidth::full, usedSpace); });
    g.layout().reset();
    EXPECT_EQ(g.grid.shownCards(), existing);
    EXPECT_EQ(g.saved(), OverviewLayout::defaultLayout());
    EXPECT_TRUE(g.layout().isEditing()) << "reset leaves editing as it was";
}

TEST(OverviewCards, EditingBeginsWithALongPressAndEndsAsTheUserExpects)
{
    Grid g;
    g.laidOut();
    // Beside the cards: below the last one.
    const QPoint beside(500, 880);
    // The button stays down while settle() runs the event loop, so the long press has time to take
    // effect; a release before that would be a plain tap.
    QTest::mousePress(&g.grid, Qt::LeftButton, {}, beside);
    EXPECT_TRUE(g.settle([&] { return g.layout().isEditing(); })) << "a long press begins editing";
    QTest::mouseRelease(&g.grid, Qt::LeftButton, {}, beside);
    EXPECT_TRUE(g.layout().isEditing()) << "letting go after the long press keeps it";
    EXPECT_TRUE(g.grid.overlay()->isVisible());

    QTest::mouseClick(&g.grid, Qt::LeftButton, {}, beside);
    EXPECT_FALSE(g.layout().isEditing()) << "a tap beside the cards ends it";

    g.layout().beginEditing(false);
    g.grid.activateWindow();
    // Activation is granted by the window system some time after the request, so Escape waits for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.grid, 10'000));
    QTest::keyClick(&g.grid, Qt::Key_Escape);
    EXPECT_FALSE(g.layout().isEditing()) << "Escape ends it";

    g.layout().beginEditing(false);
    g.model.jobs().tryStart(JobCenter::Job::Scan);
    EXPECT_FALSE(g.layout().isEditing()) << "a long job that starts ends it";
    g.model.jobs().finish(JobCenter::Job::Scan);

    g.layout().beginEditing(false);
    g.grid.startDragging(clean);
    // A second grid on the same stores plays the page being left, since the fixture's own grid has
    // to live on. Destroying it ends editing in the shared store, and the first grid follows by
    // letting go of its drag.
    auto gone = std::make_unique<OverviewCards>(g.stores, g.shown, std::function<void()>(), cardsOf(kAll));
    gone.reset();
    EXPECT_FALSE(g.layout().isEditing()) << "leaving the page ends it";
    EXPECT_EQ(g.grid.dragging(), std::nullopt) << "and lets go of the dragged card";
}

TEST(OverviewCards, ADraggedCardTakesThePlaceOfEachCardItPasses)
{
    Grid g(cardsOf({ usedSpace, clean, change }));
    g.laidOut();
    g.layout().beginEditing(false);
    g.laidOut();
    EditOverlay *overlay = g.grid.overlay();

    // Dragging the first card over the third: [A, B, C] becomes [B, C, A].
    g.grid.startDragging(usedSpace);
    QMimeData data;
    data.setText(QStringLiteral("used_space"));
    // The order changes as the drag enters a card, not on the drop: usedSpace takes index 2 here,
    // and the drop just ends the drag.
    QDragEnterEvent enter(g.centreOf(change), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(overlay, &enter);
    EXPECT_EQ(g.grid.shownCards(), (std::vector { clean, change, usedSpace }));
    QDropEvent drop(QPointF(g.centreOf(usedSpace)), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(overlay, &drop);
    EXPECT_EQ(g.grid.dragging(), std::nullopt);

    // Dragging the third card over the first: [A, B, C] becomes [C, A, B].
    g.layout().reset();
    g.grid.startDragging(change);
    g.grid.dragEntered(usedSpace);
    EXPECT_EQ(g.grid.shownCards(), (std::vector { change, usedSpace, clean }));
    g.grid.dropped();

    // Text dragged in from elsewhere moves nothing.
    const auto before = g.grid.shownCards();
    g.laidOut();
    // The same text as in the first drag now does nothing, because what moves is the card given to
    // startDragging(), and dropped() has cleared it.
    QDragMoveEvent move(g.centreOf(clean), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(overlay, &move);
    EXPECT_EQ(g.grid.shownCards(), before);
}

TEST(OverviewCards, AssistiveTechnologiesMoveWidenAndHideCardsOnlyWhileEditing)
{
    Grid g;
    // One interface is kept for the whole test. Its action list is worked out on each call, so it
    // is empty now and filled once editing begins.
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(g.grid.chrome(usedSpace));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Used Space"));
    EXPECT_TRUE(first->actionInterface()->actionNames().isEmpty());

    g.layout().beginEditing(false);
    // The card has half width, so the list offers Full Width; after that action it offers Half
    // Width instead. Move Earlier is listed even for the first card, where it changes nothing.
    EXPECT_EQ(first->actionInterface()->actionNames(),
              (QStringList { "Move Earlier", "Move Later", "Full Width", "Hide" }));
    const auto order = g.grid.shownCards();
    first->actionInterface()->doAction(QStringLiteral("Move Earlier"));
    EXPECT_EQ(g.grid.shownCards(), order) << "the first card stays first";
    g.grid.chrome(activity)->performAccessibleAction(QStringLiteral("Move Later"));
    EXPECT_EQ(g.grid.shownCards(), order) << "the last card stays last";

    first->actionInterface()->doAction(QStringLiteral("Move Later"));
    EXPECT_EQ(g.grid.shownCards().at(1), usedSpace);
    first->actionInterface()->doAction(QStringLiteral("Full Width"));
    EXPECT_TRUE(g.layout().layout().isFullWidth(usedSpace));
    EXPECT_TRUE(first->actionInterface()->actionNames().contains(QStringLiteral("Half Width")));
    first->actionInterface()->doAction(QStringLiteral("Hide"));
    EXPECT_EQ(g.layout().layout().hiddenCards(), std::vector { usedSpace });
}

TEST(OverviewCards, TheKeyboardReachesEachCardsOptionsAndMovesTheCard)
{
    Grid g;
    g.layout().beginEditing(false);
    QToolButton *options = g.grid.editButton(usedSpace);
    // The button is used through all the moves below, so reordering must keep it and not build a
    // new one.
    ASSERT_TRUE(options && options->isVisible());
    EXPECT_TRUE(options->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(options->accessibleName(), QStringLiteral("Used Space Options"));

    // Right and Down move later, Left and Up earlier. The index of usedSpace goes 0, 1, 2, 1, 0
    // and stays 0 at the last Left.
    QTest::keyClick(options, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(g.grid.shownCards().at(1), usedSpace);
    QTest::keyClick(options, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(g.grid.shownCards().at(2), usedSpace);
    QTest::keyClick(options, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(options, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(options, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(g.grid.shownCards().front(), usedSpace) << "the first card stays first";
    EXPECT_EQ(g.saved().cards().front(), usedSpace);
    QTest::keyClick(options, Qt::Key_Right);
    EXPECT_EQ(g.grid.shownCards().front(), usedSpace) << "an arrow alone does not move the card";
}

QStringList texts(QMenu &menu)
{
    // In Qt a menu section is a separator that carries a text, so a heading such as Width appears
    // by name and a plain separator as a dash.
    QStringList out;
    for (QAction *action : menu.actions())
        out << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
    return out;
}

TEST(OverviewCards, EachCardsMenus)
{
    Grid g;
    // One menu serves the calls below: filling it replaces the earlier entries, so positions count
    // from the new start. The heading is 0, Half Width 1 and Full Width 2.
    QMenu menu;
    g.grid.chrome(usedSpace)->fillEditMenu(&menu);
    EXPECT_EQ(texts(menu), (QStringList { "Width", "Half Width", "Full Width", "-", "Hide" }));
    EXPECT_TRUE(menu.actions().at(1)->isChecked());
    menu.actions().at(2)->trigger();
    EXPECT_TRUE(g.saved().isFullWidth(usedSpace));

    g.grid.chrome(change)->fillEditMenu(&menu);
    EXPECT_EQ(texts(menu),
              (QStringList { "Width", "Half Width", "Full Width", "-", "Chart", "Line Chart", "Bar Chart",
                             "Number Only", "-", "Hide" }));

    // The Change card's chart picker is there outside editing too; the others hold only Edit Overview.
    g.grid.chrome(change)->fillContextMenu(&menu);
    EXPECT_EQ(texts(menu), (QStringList { "Chart", "Line Chart", "Bar Chart", "Number Only", "-", "Edit Overview" }));
    menu.actions().at(2)->trigger();
    EXPECT_EQ(g.saved().chart(), ChangeChart::bars);
    g.grid.chrome(largest)->fillContextMenu(&menu);
    ASSERT_EQ(texts(menu), QStringList { "Edit Overview" });
    QAction *edit = menu.actions().front();
    EXPECT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_TRUE(g.layout().isEditing());
    // The menu is filled again for each new state. The edit pointer must not be used from here on,
    // because filling replaces the entries.
    g.grid.chrome(largest)->fillContextMenu(&menu);
    EXPECT_FALSE(menu.actions().front()->isEnabled()) << "not while editing";
    g.layout().endEditing();
    g.model.jobs().tryStart(JobCenter::Job::Duplicates);
    g.grid.chrome(largest)->fillContextMenu(&menu);
    EXPECT_FALSE(menu.actions().front()->isEnabled()) << "not while a long job runs";

    // The edit button shows the same menu, named after its card.
    EXPECT_EQ(g.grid.editButton(change)->accessibleName(), QStringLiteral("Change Options"));
}

TEST(OverviewCards, WithEveryCardHidden)
{
    Grid g;
    g.layout().update([](const OverviewLayout &l) {
        // hide() returns a changed copy, so each result is carried into the next step. All cases
        // are hidden, whether or not they have a factory, and editing does not begin, unlike with
        // the badges.
        OverviewLayout hidden = l;
        for (const OverviewCard card : overviewcard::allCases)
            hidden = hidden.hide(card);
        return hidden;
    });
    ASSERT_TRUE(g.grid.shownCards().empty());
    EXPECT_TRUE(g.grid.emptyState()->isVisibleTo(&g.grid));
    EXPECT_TRUE(g.grid.emptyEditButton()->isVisibleTo(&g.grid));
    // The button and the hint take turns: outside editing the button offers to begin, and while
    // editing the hint names the ways to get cards back.
    EXPECT_FALSE(g.grid.emptyHint()->isVisibleTo(&g.grid));

    g.model.jobs().tryStart(JobCenter::Job::Cleanup);
    EXPECT_FALSE(g.grid.emptyEditButton()->isEnabled()) << "off while a long job runs";
    g.model.jobs().finish(JobCenter::Job::Cleanup);
    ASSERT_TRUE(g.grid.emptyEditButton()->isEnabled());
    g.grid.emptyEditButton()->click();
    EXPECT_TRUE(g.layout().isEditing());
    EXPECT_FALSE(g.grid.emptyEditButton()->isVisibleTo(&g.grid));
    EXPECT_EQ(g.grid.emptyHint()->text(), QStringLiteral("Add one with Add Card, or choose Reset to Default."));
    EXPECT_TRUE(g.grid.emptyHint()->isVisibleTo(&g.grid));
}

} // namespace
