#include "Disk_Sorvik/settings/AccessRow.h"

#include "Disk_Sorvik/settings/StatusLabel.h"
#include "Disk_Sorvik/shell/DesktopActions.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"

#include <QPushButton>

namespace sorvik {

AccessRow::AccessRow(AccessStore &access, const DesktopActions &desktop, QWidget *parent)
    : SettingRow(tr("Full Disk Access"), {}, nullptr, parent)
    , m_access(access)
    , m_openSettings(desktop.openAccessSettings)
{
    connect(&m_access, &AccessStore::statusChanged, this, &AccessRow::refresh);
    refresh();
}

void AccessRow::refresh()
{
    switch (m_access.status()) {
    case AccessStatus::granted:
        setSubtitle(tr("Scans read every folder on this computer."));
        setTrailing(new StatusLabel(tr("On"), "checkmark.circle.fill", Theme::green));
        return;
    case AccessStatus::notGranted: {
        setSubtitle(tr("Off, so scans skip the folders the system protects and list them as skipped."));
        auto *open = new BorderedButton(tr("Open System Settings"));
        open->setObjectName(QStringLiteral("openAccessSettings"));
        connect(open, &QPushButton::clicked, this, [this] {
            m_openSettings();
            m_access.expectGrant();
        });
        setTrailing(open);
        return;
    }
    case AccessStatus::unknown:
        setSubtitle(tr("Checking…"));
        setTrailing(new Spinner);
        return;
    }
}

} // namespace sorvik
