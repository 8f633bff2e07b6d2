/*
 * Turns the overview's trail of paths into titled crumbs for the folder browser; an empty trail
 * gives none.
 */
#include "Disk_Sorvik/overview/ReportCrumbs.h"

#include "SorvikKit/records/ScanScope.h"

#include <filesystem>

namespace sorvik {
namespace {

std::string lastComponent(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // A path such as "/" or "/data/" has an empty file name and is shown whole.
    return name.empty() ? path : name;
}

} // namespace

std::string ReportCrumbs::driveTitle(const ScanReport &report, std::string_view home, std::string_view volumeName)
{
    // Coverage, capacity and volume name can each be absent, so each is tested before the next is
    // read.
    const auto &coverage = report.coverageDetails;
    if (coverage && coverage->capacity && coverage->capacity->volumeName)
        return *coverage->capacity->volumeName;
    return ScanScope::drive().title(home, volumeName);
}

std::vector<Crumb> ReportCrumbs::build(const ScanReport &report, const std::vector<std::string> &trail,
                                       std::string_view home, std::string_view volumeName)
{
    std::vector<Crumb> crumbs;
    // The trail "/data", "/data/music" gives crumbs numbered 1 and 2, the second titled "music".
    // Number 0 stays free: it is what the report view passes to goBack() to leave the browser.
    for (std::size_t i = 0; i < trail.size(); ++i) {
        std::string title;
        if (i > 0)
            title = lastComponent(trail[i]);
        else if (report.isVolume())
            title = driveTitle(report, home, volumeName);
        else
            title = ScanScope::forFolder(trail[i]).title(home, volumeName);
        crumbs.push_back({ std::move(title), int(i) + 1, trail[i] });
    }
    return crumbs;
}

} // namespace sorvik
