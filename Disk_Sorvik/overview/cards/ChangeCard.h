#pragma once
// The Change card: how much the startup disk's used space grew or shrank over the hour, day, week or
// month the user picks, the chart of it, and the categories that changed most. It reads the change
// store (history and minute samples) and keeps it fresh while on screen: the history when shown, when
// a new scan lands and every five minutes; the minute samples every minute while the hour is picked.
// The period and the chart style live with the grid's layout; the card reads and writes them through
// the functions it is given.

#include "SorvikKit/overview/OverviewCard.h"
#include "SorvikUI/theme/CardFrame.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/core/Clock.h"
#include "shared/history/ChangePeriod.h"
#include "shared/history/UsageHistory.h"

#include <QBasicTimer>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace sorvik {

class CardPicker;
class ChangeGraph;
class ChangeStore;
class EditingFlag;
class ScanStore;

class ChangeCard : public CardFrame
{
    Q_OBJECT
public:
    struct Settings
    {
        std::function<ChangePeriod()> period;
        std::function<void(ChangePeriod)> setPeriod;
        std::function<ChangeChart()> style;
        std::function<bool()> fullWidth;
    };

    static constexpr std::chrono::seconds kHistoryEvery { 300 };
    static constexpr std::chrono::seconds kMinutesEvery { 60 };
    static constexpr int kBarWidth = 160;

    ChangeCard(ChangeStore &change, ScanStore &scan, const Clock &clock, const EditingFlag &editing, Settings settings,
               ActivityCalendar calendar = ActivityCalendar(), QWidget *parent = nullptr);

    // Draws again from the stores and the settings.
    void redraw();

    CardPicker *picker() const { return m_picker; }
    QLabel *notEnough() const { return m_notEnough; }
    QLabel *amount() const { return m_amount; }
    QLabel *detail() const { return m_detail; }
    QWidget *headline() const { return m_headline; }
    ChangeGraph *graph() const { return m_graph; }
    QWidget *categories() const { return m_categories; }
    // Each category row's label and amount texts, in order.
    QList<QPair<QString, QString>> categoryRows() const;
    // How many centred bars the rows carry.
    int centredBars() const;

    // "+1.2 GB" or "−300 MB" (a change below 1 byte counts as a shrink).
    static QString amountText(std::int64_t changeBytes);
    // The centred bar's length in a bar of the given width: the share of the half, at least 2.
    static double barLength(double share, double width);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followScan();
    void followPeriod();
    void fillCategories(const UsageHistory &history, ChangePeriod period, bool fullWidth);

    ChangeStore &m_change;
    ScanStore &m_scan;
    const Clock &m_clock;
    Settings m_settings;
    ActivityCalendar m_calendar;
    std::optional<std::optional<std::string>> m_scanId;
    QBasicTimer m_historyTimer;
    QBasicTimer m_minutesTimer;

    CardPicker *m_picker;
    QLabel *m_notEnough;
    QWidget *m_headline;
    QLabel *m_amount;
    QLabel *m_detail;
    ChangeGraph *m_graph;
    QWidget *m_categories;
    QVBoxLayout *m_rows;
};

} // namespace sorvik
