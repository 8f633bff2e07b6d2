#include "Disk_Sorvik/overview/ReportParts.h"

#include "Disk_Sorvik/cleaning/TrashButton.h"

namespace sorvik {

QWidget *folderBrowser(FolderBrowserInputs &inputs);

ReportParts ReportParts::app()
{
    ReportParts parts;
    // Each part joins with one line here, when its area lands:
    parts.trashButton = &sorvik::trashButton;
    parts.folderBrowser = &sorvik::folderBrowser;
    return parts;
}

} // namespace sorvik
