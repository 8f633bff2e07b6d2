#pragma once
// The settings page's rows of the background monitor: its switch, a row that says the desktop's
// startup settings hold it off (while they do), and the last registration failure (while there is one).

#include "Disk_Sorvik/settings/RowStack.h"

class QPushButton;

namespace sorvik {

class MonitorStore;
class SettingRow;
class SwitchButton;
class TextLabel;
struct DesktopActions;

class MonitorRows : public RowStack
{
    Q_OBJECT
public:
    static QString runTitle() { return tr("Run in the background"); }

    MonitorRows(MonitorStore &monitor, const DesktopActions &desktop, QWidget *parent = nullptr);

    SwitchButton *runSwitch() const { return m_switch; }
    SettingRow *approvalRow() const { return m_approval; }
    QPushButton *startupApplicationsButton() const { return m_openStartup; }
    TextLabel *failureText() const { return m_failure; }

private:
    void refresh();

    MonitorStore &m_monitor;
    SettingRow *m_run;
    SwitchButton *m_switch;
    SettingRow *m_approval;
    QPushButton *m_openStartup;
    TextLabel *m_failure;
};

} // namespace sorvik
