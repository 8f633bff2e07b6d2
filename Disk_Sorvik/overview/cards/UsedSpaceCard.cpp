// The Used Space card: the categories of the report on screen.

#include "Disk_Sorvik/overview/CategoriesView.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/ShownReport.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"

namespace sorvik {

QWidget *usedSpaceCard(CardContext &context)
{
    ShownReport &shown = context.shown;
    auto *view = new CategoriesView(context.stores.navigation, shown.hovered(), context.editing, context.browse,
                                    context.stores.hasPage);
    // Reads the report anew on each call; without coverage details the snapshots flag is false.
    const auto show = [view, &shown] {
        const auto &details = shown.report().coverageDetails;
        view->setSegments(shown.segments(), details && details->snapshots);
    };
    show();
    // The first fill came from the direct call; this handles later changes. With view as context,
    // the connection ends when the view is destroyed.
    QObject::connect(&shown, &ShownReport::changed, view, show);
    return view;
}

} // namespace sorvik
