/*
 * Collects the app model's stores into one struct of references, so the Overview's views depend on
 * the struct and not on the model.
 */
#include "Disk_Sorvik/overview/OverviewStores.h"

#include "Disk_Sorvik/app/AppModel.h"

namespace sorvik {

OverviewStores OverviewStores::of(AppModel &model)
{
    // The struct owns none of the stores, so the model must outlive its copies. openAccessSettings
    // stays empty and hasPage keeps answering false unless set afterwards.
    return OverviewStores {
        .scan = model.scan(),
        .engine = model.engine(),
        .access = model.access(),
        .overview = model.overview(),
        .layout = model.overviewLayout(),
        .largeFiles = model.largeFiles(),
        .capacity = model.capacity(),
        .change = model.change(),
        .cleanup = model.cleanup(),
        .trash = model.trash(),
        .defaults = model.services().defaults,
        .jobs = model.jobs(),
        .navigation = model.navigation(),
        .clock = model.services().clock,
        .monitor = model.monitor(),
        .files = &model.files(),
    };
}

} // namespace sorvik
