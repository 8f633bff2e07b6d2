#include "Disk_Sorvik/overview/ReportParts.h"

#include "Disk_Sorvik/cleaning/TrashButton.h"

namespace sorvik {

ReportParts ReportParts::app()
{
    ReportParts parts;
    // Each part joins with one line here, when its area lands:
    parts.trashButton = &sorvik::trashButton;
    // parts.folderBrowser = &folderBrowser;
    return parts;
}

} // namespace sorvik
