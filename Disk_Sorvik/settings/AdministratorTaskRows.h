#pragma once
// The settings page's rows of the privileged helper: what it does in its present state, "Allowed" with a
// button to remove it while it is installed, and the last refused removal (while there is one).

#include "Disk_Sorvik/settings/RowStack.h"

namespace sorvik {

class MaintenanceStore;
class SettingRow;
class TextLabel;

class AdministratorTaskRows : public RowStack
{
    Q_OBJECT
public:
    explicit AdministratorTaskRows(MaintenanceStore &maintenance, QWidget *parent = nullptr);

    SettingRow *helperRow() const { return m_helper; }
    TextLabel *failureText() const { return m_failure; }

private:
    void refresh();
    QWidget *allowedControls();

    MaintenanceStore &m_maintenance;
    SettingRow *m_helper;
    TextLabel *m_failure;
};

} // namespace sorvik
