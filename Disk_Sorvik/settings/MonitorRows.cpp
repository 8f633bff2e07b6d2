/*
 * Puts the background monitor's switch, its approval hint and its last failure into one stack of
 * rows. A click on the switch asks the store for the change, and the store's signals bring
 * refresh(), which sets every row from the store again. The approval and failure rows always exist
 * and are only hidden, so their widgets stay valid for the accessors.
 */
#include "Disk_Sorvik/settings/MonitorRows.h"

#include "Disk_Sorvik/app/DesktopActions.h"
#include "Disk_Sorvik/settings/SettingRow.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QPushButton>

namespace sorvik {

MonitorRows::MonitorRows(MonitorStore &monitor, const DesktopActions &desktop, QWidget *parent)
    : RowStack(parent)
    , m_monitor(monitor)
    , m_switch(new SwitchButton(runTitle()))
    , m_openStartup(new BorderedButton(tr("Open Startup Applications…")))
    , m_failure((new TextLabel({}, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping())
{
    m_switch->setObjectName(QStringLiteral("runInBackground"));
    m_run = new SettingRow(runTitle(), {}, m_switch);
    m_openStartup->setObjectName(QStringLiteral("openStartupApplications"));
    m_approval = new SettingRow(
        tr("Turned off in Startup Applications"),
        tr("Your desktop keeps the monitor from starting until you allow Disk Sorvik in Startup Applications."),
        m_openStartup);
    m_failure->setObjectName(QStringLiteral("monitorFailure"));
    addRow(m_run);
    addRow(m_approval);
    addRow(m_failure);

    connect(m_switch, &SwitchButton::clicked, this, [this](bool on) { m_monitor.setOn(on); });
    // The lambda holds its own copy of the action, so the button does not depend on the
    // DesktopActions object staying alive.
    connect(m_openStartup, &QPushButton::clicked, this, [open = desktop.openStartupApplications] { open(); });
    // A braced list needs elements of one type, so this works only while the three signals share a
    // signature; one with other parameters needs its own connect.
    for (auto changed : { &MonitorStore::statusChanged, &MonitorStore::isOnChanged, &MonitorStore::failureChanged })
        connect(&m_monitor, changed, this, &MonitorRows::refresh);
    refresh();
}

void MonitorRows::refresh()
{
    const bool unsupported = m_monitor.status() == MonitorStatus::unsupported;
    m_run->setSubtitle(unsupported ? tr("Needs a home folder to start with your session.")
                                   : tr("Keeps the widget’s disk activity current and alerts you when the startup "
                                        "disk is under 10% free."));
    // The switch takes its position from the store, not from the last click, so each refresh
    // brings it back in line with the real state.
    m_switch->setChecked(m_monitor.isOn());
    m_switch->setEnabled(!unsupported);
    m_approval->setVisible(m_monitor.status() == MonitorStatus::requiresApproval);
    m_failure->setText(QString::fromStdString(m_monitor.failure().value_or(std::string())));
    m_failure->setVisible(m_monitor.failure().has_value());
    // A row that was shown or hidden changes where the stack has to paint its lines.
    update();
}

} // namespace sorvik

#include "moc_MonitorRows.cpp"
