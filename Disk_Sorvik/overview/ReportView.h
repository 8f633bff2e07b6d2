#pragma once
// The Overview while a saved scan exists: the running scan's progress line, the notice and the warning
// about the report, the monitor's note, the header (the drive's ring and figures, or the folder's title
// and size), the overview store's failure, the main area (the card grid, the Safe to Clean card alone,
// or the folder browser) and the number of files the scan saw. Keeps the drive's live capacity fresh
// while it is on screen.

#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/OverviewWarning.h"
#include "Disk_Sorvik/overview/ReportParts.h"
#include "Disk_Sorvik/overview/ShownReport.h"
#include "Disk_Sorvik/overview/cards/CardRegistry.h"
#include "SorvikKit/overview/CapacityStore.h"
#include "SorvikKit/records/ScanReport.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace sorvik {

class DriveSummary;
class FolderSummary;
class MonitorNotice;
class OverviewCards;
class ScanProgressLine;
class WarningBanner;

class ReportView : public QWidget
{
    Q_OBJECT
public:
    enum class MainArea { cards, cleanAlone, browser };

    ReportView(OverviewStores &stores, ScanReport report, std::optional<std::string> notice,
               std::optional<OverviewWarning> warning, ReportParts parts = ReportParts::app(),
               CardLookup cards = CardRegistry::lookup(), QWidget *parent = nullptr);
    ~ReportView() override;

    void setReport(ScanReport report);
    void setNotice(std::optional<std::string> notice);
    void setWarning(std::optional<OverviewWarning> warning);

    const ScanReport &report() const { return m_report; }
    ShownReport &shown() { return m_shown; }
    MainArea mainArea() const { return m_area; }
    // The crumbs of the folder browser for the trail of the moment.
    std::vector<Crumb> crumbs() const;

    ScanProgressLine *progressLine() const { return m_progress; }
    QLabel *notice() const { return m_notice; }
    WarningBanner *warningBanner() const { return m_warning; }
    MonitorNotice *monitorNotice() const { return m_monitorNotice; }
    DriveSummary *driveSummary() const { return m_drive; }
    FolderSummary *folderSummary() const { return m_folder; }
    QLabel *failure() const { return m_failure; }
    QLabel *footer() const { return m_footer; }
    // "Files on this disk are compressed; ...", shown under the header where the scan says so.
    QLabel *compressedNote() const { return m_compressed; }
    OverviewCards *cards() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshShown();
    void refreshRows();
    void refreshHeader();
    void refreshMainArea();
    void showMainArea(MainArea area);
    void keepCapacityFresh();
    QWidget *cleanCard();
    QWidget *cardArea();

    OverviewStores &m_stores;
    ScanReport m_report;
    std::optional<OverviewWarning> m_warningKind;
    ReportParts m_parts;
    CardLookup m_cardLookup;
    ShownReport m_shown;
    // Cards shown outside the grid (the Safe to Clean card alone) are never edited.
    EditingFlag m_notEditing;

    ScanProgressLine *m_progress;
    QLabel *m_notice;
    WarningBanner *m_warning;
    MonitorNotice *m_monitorNotice = nullptr;
    DriveSummary *m_drive;
    FolderSummary *m_folder;
    QLabel *m_failure;
    QLabel *m_compressed;
    QVBoxLayout *m_main;
    QLabel *m_footer;
    MainArea m_area = MainArea::cleanAlone;
    bool m_hasArea = false;
    QPointer<OverviewCards> m_cards;
    QPointer<QScrollArea> m_scroll;
    std::unique_ptr<FolderBrowserInputs> m_browserInputs;
    std::optional<CapacityStore::LoopId> m_capacityLoop;
    std::string m_home;
    std::string m_volumeName;
    std::string m_loggedTotals;
};

} // namespace sorvik
