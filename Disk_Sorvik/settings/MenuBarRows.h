#pragma once
// The settings page's rows of the monitor's status item: whether it is shown and what it shows. Both
// need the monitor running.

#include "Disk_Sorvik/settings/RowStack.h"

class QComboBox;

namespace sorvik {

class MenuBarStore;
class MonitorStore;
class SettingRow;
class SwitchButton;

class MenuBarRows : public RowStack
{
    Q_OBJECT
public:
    MenuBarRows(MonitorStore &monitor, MenuBarStore &menuBar, QWidget *parent = nullptr);

    SettingRow *showRow() const { return m_show; }
    SwitchButton *showSwitch() const { return m_switch; }
    QComboBox *contentPicker() const { return m_content; }

private:
    void refresh();

    MonitorStore &m_monitor;
    MenuBarStore &m_menuBar;
    SettingRow *m_show;
    SwitchButton *m_switch;
    QComboBox *m_content = nullptr;
};

} // namespace sorvik
