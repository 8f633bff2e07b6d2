/*
 * Builds the settings page on demand from the stores of the rig it derives from, so a test can
 * script answers before the page first reads them. Later calls to view() return the same page; a
 * test that resets page and calls view() again gets a new one over the same stores.
 */
#pragma once
// The settings page's views over the scripted app model, with a desktop the test records.

#include "tests/Disk_Sorvik/DesktopRecorder.h"
#include "tests/Disk_Sorvik/shell/WindowRig.h"

#include "Disk_Sorvik/settings/SettingsView.h"

#include <QDialog>

#include <memory>

namespace sorvik::test {

struct SettingsRig : WindowRig
{
    // The window shows a plain dialog for the feedback sheet, and counts them.
    explicit SettingsRig(PropertyDictionary preferences = {})
        : WindowRig(std::move(preferences), { .feedback = [this](QWidget *window) {
                        // This runs only when the window asks for the sheet, after construction:
                        // the counter gets its 0 only once the WindowRig constructor has returned.
                        ++feedbackSheets;
                        return new QDialog(window);
                    } })
    { }
    // The page goes first, while the stores and desktop actions it was given still exist.
    ~SettingsRig() { page.reset(); }

    SettingsView &view()
    {
        if (!page)
            page = std::make_unique<SettingsView>(SettingsView::Sources { .monitor = model.monitor(),
                                                                          .menuBar = model.menuBar(),
                                                                          .maintenance = model.maintenance(),
                                                                          .access = model.access(),
                                                                          .scan = model.scan(),
                                                                          .updates = model.updates(),
                                                                          .jobs = model.jobs(),
                                                                          .feedback = model.feedback(),
                                                                          .appearance = appearance,
                                                                          .activation = activation,
                                                                          .desktop = actions });
        return *page;
    }

    DesktopRecorder recorder;
    // Made from recorder, so it must stay declared after it.
    DesktopActions actions = recorder.actions();
    std::unique_ptr<SettingsView> page;
    int feedbackSheets = 0;
};

} // namespace sorvik::test
