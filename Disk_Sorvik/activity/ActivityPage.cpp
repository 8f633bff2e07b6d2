/*
 * Builds the activity page from the model's activity, monitor and navigation parts, leaving its
 * parent to the caller.
 */
#include "Disk_Sorvik/activity/ActivityView.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *activityPage(PageContext &context)
{
    AppModel &model = context.model;
    return new ActivityView(model.activity(), &model.monitor(), model.navigation());
}

} // namespace sorvik
