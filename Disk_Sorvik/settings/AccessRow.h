#pragma once
// The settings page's row of Full Disk Access: "On" with a green check, a button to the desktop's
// settings while it is off, or "Checking…" while the first check runs.

#include "Disk_Sorvik/settings/SettingRow.h"

namespace sorvik {

class AccessStore;
struct DesktopActions;

class AccessRow : public SettingRow
{
    Q_OBJECT
public:
    AccessRow(AccessStore &access, const DesktopActions &desktop, QWidget *parent = nullptr);

private:
    void refresh();

    AccessStore &m_access;
    std::function<bool()> m_openSettings;
};

} // namespace sorvik
