#pragma once
// One check of the checkup: a tick for the next fix run (only a fixable check worth fixing that needs no
// administrator), where it stands, what was found, what is safe to clean and how much it concerns, and
// the one action that suits it: fix it now, run its administrator task or copy its terminal command,
// or go to the page that deals with it.

#include "Disk_Sorvik/maintenance/RunState.h"
#include "SorvikKit/records/Checkup.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

namespace sorvik {

class Capsule;
class MaintenanceStore;
class NavigationModel;
class StateSymbol;
class ThemedLabel;

class CheckRow : public QWidget
{
    Q_OBJECT
public:
    enum class Action { none, copyCommand, turnOn, fix, stopOnDrives, reviewInOverview, activity };

    CheckRow(const Checkup::Item &item, MaintenanceStore &store, NavigationModel &navigation,
             QWidget *parent = nullptr);

    const Checkup::Item &item() const { return m_item; }
    void setItem(const Checkup::Item &item);
    void refresh();

    static bool hasTick(const Checkup::Item &item);
    static Action actionOf(const Checkup::Item &item, const MaintenanceStore &store);
    // The detail line for the row's state.
    static QString detailOf(const Checkup::Item &item, const MaintenanceStore &store);
    static std::optional<FixOutcome> outcomeOf(const Checkup::Item &item, const MaintenanceStore &store);

    RunState state() const;
    QCheckBox *tick() const { return m_tick; }
    QWidget *actionWidget() const { return m_action; }
    ThemedLabel *detail() const { return m_detail; }
    ThemedLabel *note() const { return m_note; }
    Capsule *safeChip() const { return m_safeChip; }
    Capsule *amountChip() const { return m_amountChip; }

private:
    void buildLeading(QHBoxLayout *row);
    void rebuildAction();
    QPushButton *button(const QString &title, std::function<void()> press);

    Checkup::Item m_item;
    MaintenanceStore &m_store;
    NavigationModel &m_navigation;
    QHBoxLayout *m_row;
    QCheckBox *m_tick = nullptr;
    StateSymbol *m_symbol = nullptr;
    ThemedLabel *m_title;
    ThemedLabel *m_detail;
    ThemedLabel *m_note;
    Capsule *m_safeChip;
    Capsule *m_amountChip;
    QWidget *m_action = nullptr;
    std::optional<Action> m_shownAction;
};

} // namespace sorvik
