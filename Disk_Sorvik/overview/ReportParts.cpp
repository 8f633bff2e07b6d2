#include "Disk_Sorvik/overview/ReportParts.h"

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/trash/TrashButton.h"
#include "SorvikUI/files/FileActions.h"

namespace sorvik {

QWidget *folderBrowser(FolderBrowserInputs &inputs);

namespace {

// The Trash button as the report's header shows it.
QWidget *makeTrashButton(OverviewStores &stores)
{
    TrashButton::Stores parts { stores.trash, stores.cleanup, stores.engine,   stores.jobs,
                                stores.scan,  stores.access,  stores.defaults, stores.clock };
    return new TrashButton(parts,
                           [](const std::string &folder) { FileActions::openFolder(QString::fromStdString(folder)); });
}

} // namespace

ReportParts ReportParts::app()
{
    ReportParts parts;
    // Each part joins with one line here, when its area lands:
    parts.trashButton = &makeTrashButton;
    parts.folderBrowser = &sorvik::folderBrowser;
    return parts;
}

} // namespace sorvik
