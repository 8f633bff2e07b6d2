// The pages' factories for the page table: each picks the stores its page reads from the app model and
// hands them to the page's constructor, so no page knows the model.

#include "Disk_Sorvik/activity/ActivityView.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/apps/AppsView.h"
#include "Disk_Sorvik/apps/ProcessRunningApps.h"
#include "Disk_Sorvik/devdata/CLIAndAgentsView.h"
#include "Disk_Sorvik/devdata/FindingsAreaView.h"
#include "Disk_Sorvik/files/DuplicatesView.h"
#include "Disk_Sorvik/files/LargeFilesView.h"
#include "Disk_Sorvik/files/SearchView.h"
#include "Disk_Sorvik/maintenance/OptimizeView.h"
#include "Disk_Sorvik/overview/OverviewView.h"
#include "Disk_Sorvik/settings/SettingsView.h"
#include "Disk_Sorvik/shell/OverviewStoresOf.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "Disk_Sorvik/shell/PageRegistry.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/files/FileActions.h"
#include "shared/process/EngineLocation.h"

namespace sorvik {
namespace {

// The callback for the findings pages and the CLI and agents page alike. It wraps one path in a
// one-element list, because showInFileManager takes a list.
void showInFiles(const QString &path)
{
    FileActions::showInFileManager({ path });
}

// Builds the widget for both devToolsPage and aiAgentsPage, which differ only in the store and the
// texts they pass. copy is taken by value so that it can be moved into the view.
QWidget *findingsPage(PageContext &context, FindingsAreaStore &store, FindingsAreaCopy copy)
{
    AppModel &model = context.model;
    return new FindingsAreaView({ store, model.scan(), model.engine(), model.jobs(), model.services().clock },
                                std::move(copy), showInFiles);
}

} // namespace

// Outside the unnamed namespace because OverviewStoresOf.h shares it with other code. It fills in
// only what the app model holds; openAccessSettings belongs to the desktop part of the page
// context, so overviewPage adds it.
OverviewStores overviewStoresOf(AppModel &model)
{
    // Designated initializers must follow the order in which OverviewStores declares its members,
    // so a new store goes in at its declared place. hasPage is handed over as a plain function, so
    // the overview can ask whether a page exists without knowing the registry.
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
        .hasPage = &PageRegistry::has,
    };
}

// The page functions from here on have external linkage because PageRegistry.cpp declares the ones
// in its table by name and signature. Renaming one here without changing the table compiles but
// fails to link. Each returns a new widget without passing it a parent; PageHost gives it one by
// adding it to its layout.
QWidget *overviewPage(PageContext &context)
{
    OverviewStores stores = overviewStoresOf(context.model);
    // Set before the view is built, as the bundle from the model comes without it.
    stores.openAccessSettings = context.desktop.openAccessSettings;
    return new OverviewView(stores);
}

QWidget *searchPage(PageContext &context)
{
    AppModel &model = context.model;
    // The inner braces fill the view's bundle of stores; the home directory is a separate
    // argument, looked up anew each time the page is made.
    return new SearchView({ model.scan(), model.engine(), model.jobs(), model.search(), model.cleanup(),
                            model.navigation(), model.overview(), model.services().clock },
                          ScanScope::homeDirectory());
}

QWidget *largeFilesPage(PageContext &context)
{
    AppModel &model = context.model;
    return new LargeFilesView(model.scan(), model.engine(), model.jobs(), model.access(), model.largeFiles(),
                              model.cleanup(), model.services().clock, FileActions::desktop());
}

QWidget *duplicatesPage(PageContext &context)
{
    AppModel &model = context.model;
    return new DuplicatesView(model.scan(), model.engine(), model.jobs(), model.cleanup(), model.duplicates(),
                              model.services().clock, FileActions::desktop());
}

QWidget *appsPage(PageContext &context)
{
    AppModel &model = context.model;
    // Each new page gets its own ProcessRunningApps, kept alive for as long as something holds the
    // shared pointer.
    return new AppsView(
        { model.scan(), model.engine(), model.jobs(), model.apps(), model.cleanup(), model.services().clock },
        std::make_shared<ProcessRunningApps>());
}

QWidget *devToolsPage(PageContext &context)
{
    return findingsPage(context, context.model.developer(), FindingsAreaCopy::developer());
}

QWidget *aiAgentsPage(PageContext &context)
{
    return findingsPage(context, context.model.aiAgents(), FindingsAreaCopy::aiAgents());
}

QWidget *optimizePage(PageContext &context)
{
    AppModel &model = context.model;
    // activation goes in by address, so the model's services have to outlive the page.
    return new OptimizeView({ model.engine(), model.maintenance(), model.navigation(), model.scan(),
                              model.services().clock, &model.services().activation });
}

QWidget *activityPage(PageContext &context)
{
    AppModel &model = context.model;
    return new ActivityView(model.activity(), &model.monitor(), model.navigation());
}

QWidget *settingsPage(PageContext &context)
{
    AppModel &model = context.model;
    // Most entries come from the app model, but appearance and desktop come from the page context.
    // As in overviewStoresOf, the entries must keep the order in which the members are declared.
    return new SettingsView({ .monitor = model.monitor(),
                              .menuBar = model.menuBar(),
                              .maintenance = model.maintenance(),
                              .access = model.access(),
                              .scan = model.scan(),
                              .updates = model.updates(),
                              .jobs = model.jobs(),
                              .feedback = model.feedback(),
                              .appearance = context.appearance,
                              .activation = model.services().activation,
                              .desktop = context.desktop });
}

QWidget *cliAgentsPage(PageContext &context)
{
    AppModel &model = context.model;
    // Unlike the stores of the other pages, this model is not kept by the app model: it is made
    // here and its ownership moves into the view. What it holds therefore starts afresh whenever
    // the page is selected again.
    auto cli =
        std::make_unique<CLIAndAgentsModel>(model.installs().runner(), model.services().defaults, ownProgramPath());
    return new CLIAndAgentsView(std::move(cli), showInFiles);
}

} // namespace sorvik
