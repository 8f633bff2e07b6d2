/*
 * Lets the user show the tray item and choose its content, with both controls driven by two
 * stores. User input goes to the menu bar store; signals from that store and from the monitor
 * store lead back to refresh(), which sets the controls from the stored values. The constructor
 * fills the picker before its first refresh(), because the selection is looked up among the items.
 */
#include "Disk_Sorvik/settings/MenuBarRows.h"

#include "Disk_Sorvik/settings/SettingRow.h"
#include "SorvikKit/monitor/MenuBarStore.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikUI/controls/ChoiceMenu.h"
#include "SorvikUI/controls/SwitchButton.h"

namespace sorvik {

MenuBarRows::MenuBarRows(MonitorStore &monitor, MenuBarStore &menuBar, QWidget *parent)
    : RowStack(parent)
    , m_monitor(monitor)
    , m_menuBar(menuBar)
    , m_switch(new SwitchButton(tr("Show in the tray")))
{
    // Kept under its own type for the connection to chosen below, as m_content is a plain
    // QComboBox pointer.
    auto *content = new ChoiceMenu;
    m_content = content;
    m_switch->setObjectName(QStringLiteral("showInMenuBar"));
    m_show = new SettingRow(tr("Show in the tray"), {}, m_switch);
    m_content->setObjectName(QStringLiteral("menuBarContent"));
    m_content->setAccessibleName(tr("Shows"));
    m_content->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const MenuBarContent content : menubarcontent::allCases) {
        const auto title = menubarcontent::title(content);
        // The enum value travels as item data, so both directions go by value and the order of the
        // items is free to change.
        m_content->addItem(QString::fromUtf8(title.data(), qsizetype(title.size())), static_cast<int>(content));
    }
    addRow(m_show);
    addRow(new SettingRow(tr("Shows"), {}, m_content));

    connect(m_switch, &SwitchButton::clicked, this, [this](bool shown) { m_menuBar.setShown(shown); });
    connect(content, &ChoiceMenu::chosen, this, [this](int index) {
        m_menuBar.setContent(static_cast<MenuBarContent>(m_content->itemData(index).toInt()));
    });
    connect(&m_menuBar, &MenuBarStore::settingsChanged, this, &MenuBarRows::refresh);
    connect(&m_monitor, &MonitorStore::statusChanged, this, &MenuBarRows::refresh);
    connect(&m_monitor, &MonitorStore::isOnChanged, this, &MenuBarRows::refresh);
    refresh();
}

void MenuBarRows::refresh()
{
    const bool unsupported = m_monitor.status() == MonitorStatus::unsupported;
    // With the monitor off, a stored isShown of true still shows the switch as checked, but both
    // controls are disabled. The choice is thus kept for when the monitor runs again.
    const bool monitorRuns = !unsupported && m_monitor.isOn();
    if (unsupported)
        m_show->setSubtitle(tr("Needs a home folder to start with your session."));
    else if (m_monitor.isOn())
        m_show->setSubtitle(tr("Free space at a glance, with an overview and Clean one click away."));
    else
        m_show->setSubtitle(tr("Needs the background monitor. Turn on Run in the background above."));
    const MenuBarSettings &settings = m_menuBar.settings();
    m_switch->setChecked(settings.isShown);
    m_switch->setEnabled(monitorRuns);
    m_content->setCurrentIndex(m_content->findData(static_cast<int>(settings.content)));
    // The picker needs one thing more than the switch: there is no use in choosing content for an
    // item that is not shown.
    m_content->setEnabled(monitorRuns && settings.isShown);
}

} // namespace sorvik

#include "moc_MenuBarRows.cpp"
