#include "Disk_Sorvik/settings/AccessRow.h"

#include "Disk_Sorvik/app/DesktopActions.h"
#include "Disk_Sorvik/settings/StatusLabel.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QPushButton>

namespace sorvik {

AccessRow::AccessRow(AccessStore &access, ScanStore &scan, const DesktopActions &desktop, QWidget *parent)
    : SettingRow(tr("Full Disk Access"), {}, nullptr, parent)
    , m_access(access)
    , m_scan(scan)
    , m_openSettings(desktop.openAccessSettings)
{
    connect(&m_access, &AccessStore::statusChanged, this, &AccessRow::refresh);
    connect(&m_scan, &ScanStore::reportChanged, this, &AccessRow::refresh);
    refresh();
}

// No switch here keeps folders from our programs: what a scan cannot read is what the account cannot
// open, so the row says what the last scan met, as the Overview's warning does.
QString AccessRow::grantedSubtitle(const std::optional<ScanReport> &report)
{
    const std::uint64_t unread = report && report->readErrors ? report->readErrors->actionableTotal : 0;
    if (unread == 0)
        return tr("Scans read every folder your account can open.");
    return tr("The last scan couldn\u2019t read %1.").arg(qtText(Format::folders(unread)));
}

void AccessRow::refresh()
{
    switch (m_access.status()) {
    case AccessStatus::granted:
        setSubtitle(grantedSubtitle(m_scan.report()));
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

#include "moc_AccessRow.cpp"
