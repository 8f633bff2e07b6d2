#pragma once
// What a finished fix run left: how it went and what it freed, one line per fix with its outcome, the
// checkup's running totals, and the buttons to retry the fixes that failed or to move on.

#include "Disk_Sorvik/maintenance/RunState.h"
#include "SorvikKit/records/MaintenanceList.h"
#include "shared/text/FormatContext.h"

#include <QWidget>

class QPushButton;

namespace sorvik {

class MaintenanceStore;
class ThemedLabel;

class ReceiptView : public QWidget
{
    Q_OBJECT
public:
    ReceiptView(const OptimizeResult &receipt, MaintenanceStore &store, const FormatContext &format = {},
                QWidget *parent = nullptr);

    static RunState overallState(const OptimizeResult &receipt);
    static QString subtitle(const OptimizeResult &receipt, const FormatContext &format = {});
    static std::vector<std::string> failedIds(const OptimizeResult &receipt);
    static QString fixTitle(const std::string &id, const MaintenanceStore &store);
    static QString fixDetail(const FixOutcome &outcome, const OptimizeResult &receipt,
                             const FormatContext &format = {});
    // "Since 3 Nov: 2.34 GB freed · 7 fixes", or empty without a checkup history.
    static QString historyLine(const MaintenanceStore &store, const FormatContext &format = {});

    void refresh();

    QPushButton *tryAgainButton() const { return m_tryAgain; }
    QPushButton *doneButton() const { return m_done; }
    // The rows' titles and details, in order.
    QStringList rowTexts() const { return m_rowTexts; }
    ThemedLabel *history() const { return m_history; }

private:
    MaintenanceStore &m_store;
    std::vector<std::string> m_failed;
    QPushButton *m_tryAgain = nullptr;
    QPushButton *m_done;
    ThemedLabel *m_history;
    QStringList m_rowTexts;
};

} // namespace sorvik
