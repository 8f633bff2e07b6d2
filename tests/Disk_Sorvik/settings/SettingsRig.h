#pragma once
// The settings page's views over the scripted app model, with a desktop the test records.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/Disk_Sorvik/DesktopRecorder.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/kit/appearance/AppAppearance.h"
#include "Disk_Sorvik/kit/appearance/AppLook.h"
#include "Disk_Sorvik/settings/SettingsView.h"
#include "platform/DesktopAppearance.h"
#include "shared/settings/LocalNotificationCenter.h"

#include <QApplication>

#include <memory>

namespace sorvik::test {

struct SettingsRig : AppRig
{
    explicit SettingsRig(PropertyDictionary preferences = {})
        : AppRig(std::move(preferences))
    {
        ensureQtApplication<QApplication>();
    }
    ~SettingsRig() { page.reset(); }

    SettingsView &view(std::function<QWidget *()> administratorTasks = {})
    {
        if (!page)
            page = std::make_unique<SettingsView>(SettingsView::Sources { .monitor = model.monitor(),
                                                                          .menuBar = model.menuBar(),
                                                                          .access = model.access(),
                                                                          .updates = model.updates(),
                                                                          .jobs = model.jobs(),
                                                                          .feedback = model.feedback(),
                                                                          .appearance = appearance,
                                                                          .activation = activation,
                                                                          .desktop = actions,
                                                                          .administratorTasks = administratorTasks });
        return *page;
    }

    platform::DesktopAppearance desktopLook;
    AppLook look { desktopLook };
    LocalNotificationCenter notices;
    AppAppearance appearance { settings, nullptr, notices, look };
    DesktopRecorder desktop;
    DesktopActions actions = desktop.actions();
    std::unique_ptr<SettingsView> page;
};

} // namespace sorvik::test
