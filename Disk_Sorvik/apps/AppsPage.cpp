/*
 * Builds the Apps page from the app model's stores and clock; the view is made without a parent,
 * so the caller has to take it over.
 */
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/apps/AppsView.h"
#include "Disk_Sorvik/apps/ProcessRunningApps.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *appsPage(PageContext &context)
{
    AppModel &model = context.model;
    return new AppsView(
        { model.scan(), model.engine(), model.jobs(), model.apps(), model.cleanup(), model.services().clock },
        std::make_shared<ProcessRunningApps>());
}

} // namespace sorvik
