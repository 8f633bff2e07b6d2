/*
 * Builds the Duplicates view from the app model's stores and clock and returns it without a
 * parent, for the caller to place.
 */
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/files/DuplicatesView.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *duplicatesPage(PageContext &context)
{
    AppModel &model = context.model;
    return new DuplicatesView(model.scan(), model.engine(), model.jobs(), model.cleanup(), model.duplicates(),
                              model.services().clock, FileActions::desktop());
}

} // namespace sorvik
