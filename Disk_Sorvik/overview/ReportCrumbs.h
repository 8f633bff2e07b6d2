#pragma once
// The folder browser's path for a report and the overview's trail: the drive or the scanned folder by
// its title, then each deeper folder by its own name.

#include "Disk_Sorvik/overview/Crumb.h"
#include "SorvikKit/records/ScanReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ReportCrumbs
{
    ReportCrumbs() = delete;

    // home and volumeName stand in for the file system's answers (see ScanScope::title).
    static std::vector<Crumb> build(const ScanReport &report, const std::vector<std::string> &trail,
                                    std::string_view home, std::string_view volumeName);
    // The title of the drive a report covers: the volume's own name, else the drive scope's title.
    static std::string driveTitle(const ScanReport &report, std::string_view home, std::string_view volumeName);
};

} // namespace sorvik
