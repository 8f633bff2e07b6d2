#pragma once
// The settings page's row of Full Disk Access: "On" with a green check and how many folders the last
// scan could not read, a button to the desktop's settings while it is off, or "Checking…" while the
// first check runs.

#include "Disk_Sorvik/settings/SettingRow.h"
#include "SorvikKit/records/ScanReport.h"

#include <optional>

namespace sorvik {

class AccessStore;
class ScanStore;
struct DesktopActions;

class AccessRow : public SettingRow
{
    Q_OBJECT
public:
    AccessRow(AccessStore &access, ScanStore &scan, const DesktopActions &desktop, QWidget *parent = nullptr);

    // What scans read with access on: the folders the scan of report could not read, if any.
    static QString grantedSubtitle(const std::optional<ScanReport> &report);

private:
    void refresh();

    AccessStore &m_access;
    ScanStore &m_scan;
    std::function<bool()> m_openSettings;
};

} // namespace sorvik
