#pragma once
// The Overview page: fills itself with the one view the engine's and the scan's state call for (the
// stopped-engine message, the first scan's progress, the failed-scan message, the no-scan message, a
// small indicator until the saved scan has been asked for, or the report), and while it is on screen
// brings the overview's data and the Largest card's preview up to date with every new report.

#include "Disk_Sorvik/overview/OverviewContent.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/ReportParts.h"
#include "Disk_Sorvik/overview/cards/CardRegistry.h"
#include "SorvikKit/records/ScanReport.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace sorvik {

class PageStack;

class OverviewView : public QWidget
{
    Q_OBJECT
public:
    OverviewView(OverviewStores stores, ReportParts parts = ReportParts::app(),
                 CardLookup cards = CardRegistry::lookup(), QWidget *parent = nullptr);

    const OverviewContent::State &content() const { return m_content; }
    // The view that fills the page now.
    QWidget *shownView() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    QWidget *makeView();
    void apply();
    void reportMayHaveChanged();
    void runRefresh();

    OverviewStores m_stores;
    ReportParts m_parts;
    CardLookup m_cards;
    PageStack *m_stack;
    OverviewContent::State m_content;
    // The report the running refresh was started for (absent included); none before the first.
    std::optional<std::optional<ScanReport>> m_refreshedFor;
    std::uint64_t m_refreshGeneration = 0;
};

} // namespace sorvik
