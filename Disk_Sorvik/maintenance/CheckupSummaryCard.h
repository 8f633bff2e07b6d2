#pragma once
// The card at the head of the Optimize page: in one large line and one line of detail, where the checkup
// and the fix run stand (checking, fixing with its progress, the run's receipt, a run that failed, the
// checkup's result, a checkup that failed), with the buttons that move on from there.

#include "SorvikKit/records/MaintenanceList.h"
#include "SorvikUI/theme/CardFrame.h"
#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <optional>
#include <string>
#include <utility>

class QPushButton;

namespace sorvik {

struct Checkup;
class MaintenanceStore;
class ReceiptView;
class Spinner;
class ThemedLabel;

class CheckupSummaryCard : public CardFrame
{
    Q_OBJECT
public:
    enum class State { checking, fixing, receipt, fixFailed, checked, checkupFailed };

    CheckupSummaryCard(MaintenanceStore &store, const Clock &clock, QWidget *parent = nullptr);

    static State stateOf(const MaintenanceStore &store);
    // The name of what runs now: the tool's short name, else the title of the check it fixes.
    static std::optional<QString> runningTitle(const std::string &id, const MaintenanceStore &store);
    static QString fixingTitle(const MaintenanceStore &store);
    static QString fixingDetail(const MaintenanceStore &store);
    static QString checkedTitle(const Checkup &checkup);
    static QString summarySubtitle(const Checkup &checkup, std::optional<SystemTime> checkedAt,
                                   const FormatContext &format = {});

    void refresh();

    State state() const { return m_state; }
    QString title() const;
    QString detail() const;
    QPushButton *checkAgainButton() const { return m_checkAgain; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }
    QPushButton *doneButton() const { return m_done; }
    ReceiptView *receipt() const { return m_receipt; }

private:
    // The title and detail of the state shown; none for the receipt.
    std::pair<ThemedLabel *, ThemedLabel *> shownLabels() const;
    QWidget *row(QWidget *leading, ThemedLabel *&title, ThemedLabel *&detail, int gap);

    MaintenanceStore &m_store;
    const Clock &m_clock;
    State m_state = State::checking;

    QWidget *m_checking;
    ThemedLabel *m_checkingTitle;
    ThemedLabel *m_checkingDetail;
    QWidget *m_fixing;
    ThemedLabel *m_fixingTitle;
    ThemedLabel *m_fixingDetail;
    QWidget *m_fixFailed;
    ThemedLabel *m_fixFailedTitle;
    ThemedLabel *m_fixFailedDetail;
    QPushButton *m_done;
    QWidget *m_checked;
    ThemedLabel *m_checkedTitle;
    ThemedLabel *m_checkedDetail;
    Spinner *m_checkedSpinner;
    QPushButton *m_checkAgain;
    QWidget *m_checkupFailed;
    ThemedLabel *m_checkupFailedTitle;
    ThemedLabel *m_checkupFailedDetail;
    QPushButton *m_tryAgain;
    ReceiptView *m_receipt = nullptr;
    std::optional<OptimizeResult> m_receiptShown;
};

} // namespace sorvik
