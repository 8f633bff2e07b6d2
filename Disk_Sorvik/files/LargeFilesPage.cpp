/*
 * Builds the Large Files view from the app model's stores and services, its clock and the desktop
 * file actions.
 */
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/files/LargeFilesView.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *largeFilesPage(PageContext &context)
{
    AppModel &model = context.model;
    return new LargeFilesView(model.scan(), model.engine(), model.jobs(), model.access(), model.largeFiles(),
                              model.cleanup(), model.services().clock, FileActions::desktop());
}

} // namespace sorvik
