#include "Disk_Sorvik/activity/ActivityView.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *activityPage(PageContext &context)
{
    AppModel &model = context.model;
    // The monitor store is handed in here once the app model holds it; until then the page counts the
    // monitor as off and relies on the freshness of its minute file alone.
    return new ActivityView(model.activity(), nullptr, model.navigation());
}

} // namespace sorvik
