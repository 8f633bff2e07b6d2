// The Settings page as the main window makes it, from the app's stores.

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/settings/SettingsView.h"
#include "Disk_Sorvik/shell/PageContext.h"

namespace sorvik {

QWidget *settingsPage(PageContext &context)
{
    AppModel &model = context.model;
    // The maintenance area's administrator rows join here, as SettingsView::Sources::administratorTasks.
    return new SettingsView({ .monitor = model.monitor(),
                              .menuBar = model.menuBar(),
                              .access = model.access(),
                              .updates = model.updates(),
                              .jobs = model.jobs(),
                              .feedback = model.feedback(),
                              .appearance = context.appearance,
                              .activation = model.services().activation,
                              .desktop = context.desktop });
}

} // namespace sorvik
