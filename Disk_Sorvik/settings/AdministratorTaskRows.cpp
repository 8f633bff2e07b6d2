/*
 * Shows the state of the privileged helper and offers its removal. The store holds all the state:
 * its changed signal runs refresh(), which maps the helper's status to an explanation and a
 * trailing control and shows or hides the failure text. The Remove button only calls the store,
 * and the rows follow when the store reports a change.
 */
#include "Disk_Sorvik/settings/AdministratorTaskRows.h"

#include "Disk_Sorvik/settings/SettingRow.h"
#include "Disk_Sorvik/settings/StatusLabel.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace sorvik {

AdministratorTaskRows::AdministratorTaskRows(MaintenanceStore &maintenance, QWidget *parent)
    : RowStack(parent)
    , m_maintenance(maintenance)
    , m_helper(new SettingRow(tr("Helper")))
    , m_failure((new TextLabel({}, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping())
{
    m_helper->setObjectName(QStringLiteral("helperRow"));
    m_failure->setObjectName(QStringLiteral("helperFailure"));
    // Both rows join the stack before refresh() runs: setVisible(true) on a widget without a
    // parent would open it as a window of its own.
    addRow(m_helper);
    addRow(m_failure);
    connect(&m_maintenance, &MaintenanceStore::changed, this, &AdministratorTaskRows::refresh);
    refresh();
}

// Builds a new widget on each call; the caller passes it to setTrailing(), which places it in the
// row and deletes it when it is replaced.
QWidget *AdministratorTaskRows::allowedControls()
{
    auto *controls = new QWidget;
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new StatusLabel(tr("Allowed"), "checkmark.circle.fill", Theme::green));
    auto *remove = new BorderedButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("removeHelper"));
    connect(remove, &QPushButton::clicked, this, [this] { m_maintenance.removeHelper(); });
    row->addWidget(remove);
    return controls;
}

void AdministratorTaskRows::refresh()
{
    switch (m_maintenance.helperStatus()) {
    case HelperStatus::unsupported:
        m_helper->setSubtitle(tr("Needs an installed copy of Disk Sorvik. Run these tasks with sudo in a terminal."));
        m_helper->setTrailing(nullptr);
        break;
    case HelperStatus::notRegistered:
        m_helper->setSubtitle(tr("Installed the first time you run DNS, file index, or icon cache in Optimize."));
        m_helper->setTrailing(nullptr);
        break;
    case HelperStatus::enabled:
        m_helper->setSubtitle(tr("Runs DNS, file index, and icon cache tasks after you approve each one."));
        // Repeated changes while the helper stays enabled keep the controls already there instead
        // of building them anew.
        if (!m_helper->trailing())
            m_helper->setTrailing(allowedControls());
        break;
    }
    const auto &failure = m_maintenance.helperFailure();
    m_failure->setText(QString::fromStdString(failure.value_or(std::string())));
    m_failure->setVisible(failure.has_value());
    // The lines between rows are painted by the stack itself, so it must repaint when the failure
    // row comes or goes.
    update();
}

} // namespace sorvik

#include "moc_AdministratorTaskRows.cpp"
