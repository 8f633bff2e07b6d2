/*
 * Shows one check as a row and keeps it in step with the store. The constructor builds the fixed
 * parts once and ends in refresh(), which re-reads the store on each call; setItem() swaps the
 * check and goes through it too. The static functions decide from the item and the store alone
 * what tick, action and detail line fit. Input runs the other way: a toggled tick goes into the
 * store's selection, and the action button starts a fix or changes the page.
 */
#include "Disk_Sorvik/maintenance/CheckRow.h"

#include "Disk_Sorvik/maintenance/AdminCommandButton.h"
#include "Disk_Sorvik/maintenance/Capsule.h"
#include "Disk_Sorvik/maintenance/StateSymbol.h"
#include "Disk_Sorvik/maintenance/SymbolMark.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

// The good-to-know mark in place of a run state.
QWidget *goodToKnowSymbol(QWidget *row)
{
    auto *mark = new SymbolMark("info.circle.fill", Theme::inkSecondary, 16, StateSymbol::kSide, row);
    mark->setAccessibleName(QStringLiteral("Good to know"));
    return mark;
}

} // namespace

CheckRow::CheckRow(const Checkup::Item &item, MaintenanceStore &store, NavigationModel &navigation, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_store(store)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("optimize.check.") + qtText(item.id));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 10, 0, 10);
    m_row->setSpacing(11);
    buildLeading(m_row);

    // The column has no parent widget yet: its labels become children of the row when addLayout()
    // below joins it to m_row.
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    m_title = &(new ThemedLabel(qtText(item.title), TextStyle::body, Theme::ink))->weight(QFont::Medium);
    m_detail = &(new ThemedLabel({}, TextStyle::body, Theme::inkSecondary))->wrapping();
    m_detail->setObjectName(QStringLiteral("optimize.check.detail"));
    m_note = &(new ThemedLabel({}, TextStyle::body, Theme::inkSecondary))->wrapping();
    m_note->setObjectName(QStringLiteral("optimize.check.note"));
    column->addWidget(m_title);
    column->addWidget(m_detail);
    column->addWidget(m_note);
    m_row->addLayout(column, 1);
    m_row->addSpacing(10);

    m_safeChip = new Capsule(Theme::ink, Theme::canvasLine);
    m_safeChip->setObjectName(QStringLiteral("optimize.check.safe"));
    m_amountChip = new Capsule(Theme::ink, Theme::canvasLine);
    m_amountChip->setObjectName(QStringLiteral("optimize.check.amount"));
    m_row->addWidget(m_safeChip, 0, Qt::AlignTop);
    m_row->addWidget(m_amountChip, 0, Qt::AlignTop);
    // Comes last because it writes to the labels and chips made above; only m_tick, m_symbol and
    // m_action may still be null here.
    refresh();
}

// Leaves m_tick or m_symbol null where the item calls for a gap or the good-to-know mark instead,
// so refresh() tests both before use.
void CheckRow::buildLeading(QHBoxLayout *row)
{
    if (hasTick(m_item)) {
        m_tick = new QCheckBox(this);
        m_tick->setAccessibleName(QStringLiteral("Fix ") + qtText(m_item.title));
        PointerCursor::apply(m_tick);
        // Every change of the box counts, not only clicks: assistive technologies toggle it without one.
        connect(m_tick, &QCheckBox::toggled, this, [this](bool on) { m_store.setSelected(m_item.id, on); });
        row->addWidget(m_tick, 0, Qt::AlignTop);
    } else {
        // An empty square as wide as a tick box keeps symbols and texts of all rows in line.
        static const int tickWidth = QCheckBox().sizeHint().width();
        row->addSpacing(tickWidth);
    }
    if (m_item.group == Checkup::Item::Group::goodToKnow) {
        row->addWidget(goodToKnowSymbol(this), 0, Qt::AlignTop);
    } else {
        m_symbol = new StateSymbol(RunState::ready, 1.0, this);
        row->addWidget(m_symbol, 0, Qt::AlignTop);
    }
}

bool CheckRow::hasTick(const Checkup::Item &item)
{
    return item.group == Checkup::Item::Group::worthFixing && item.fix && !item.admin;
}

// The first matching rule wins: administrator fixes, then good-to-know fixes, then two checks
// known by id. A worth-fixing item with a plain fix matches neither fix rule, as its tick already
// offers the fix. With fix "ds-store" and no admin flag, a good-to-know item gives stopOnDrives,
// while a worth-fixing one gives none unless its id is one of those two.
CheckRow::Action CheckRow::actionOf(const Checkup::Item &item, const MaintenanceStore &store)
{
    if (item.fix && item.admin) {
        // Only the helper's own tasks are offered, whatever the engine names.
        if (!PrivilegedHelper::task(*item.fix))
            return Action::none;
        return store.helperStatus() == HelperStatus::unsupported ? Action::copyCommand : Action::turnOn;
    }
    if (item.fix && item.group == Checkup::Item::Group::goodToKnow)
        return *item.fix == "ds-store" ? Action::stopOnDrives : Action::fix;
    if (item.id == "free-space")
        return Action::reviewInOverview;
    if (item.id == "memory")
        return Action::activity;
    return Action::none;
}

// Empty if the item has no fix, if there is no receipt or it carries no fixes, or if none of them
// has this fix id.
std::optional<FixOutcome> CheckRow::outcomeOf(const Checkup::Item &item, const MaintenanceStore &store)
{
    const auto &receipt = store.receipt();
    if (!item.fix || !receipt || !receipt->fixes)
        return std::nullopt;
    const auto &fixes = *receipt->fixes;
    const auto found =
        std::find_if(fixes.begin(), fixes.end(), [&](const FixOutcome &fix) { return fix.id == *item.fix; });
    return found == fixes.end() ? std::nullopt : std::optional<FixOutcome>(*found);
}

QString CheckRow::detailOf(const Checkup::Item &item, const MaintenanceStore &store)
{
    switch (runstate::ofFix(item.fix, store)) {
    case RunState::waiting:
        return QStringLiteral("Waiting for the fix before it");
    case RunState::ranInRun:
        return QStringLiteral("Finished; the results come with the others");
    case RunState::running:
        return QStringLiteral("Running…");
    case RunState::atRestart:
        return QStringLiteral("Done · finishes when you restart");
    case RunState::done:
    case RunState::noChange:
    case RunState::needsYou:
    case RunState::failed:
        // A settled fix speaks through its outcome's detail; without one the row falls back to the
        // evidence, as a ready row does.
        if (const auto outcome = outcomeOf(item, store); outcome && outcome->detail)
            return ToolNames::capitalisingFirst(qtText(*outcome->detail));
        break;
    case RunState::ready:
        break;
    }
    return qtText(item.evidence);
}

RunState CheckRow::state() const
{
    return runstate::ofFix(m_item.fix, m_store);
}

// Renews the title and what refresh() covers, nothing else. The object name, tick and leading
// symbol date from the constructor, and an action button keeps the fix id it was made with for as
// long as the action stays the same. The new item must therefore agree with the old one in id,
// group, fix and admin flag.
void CheckRow::setItem(const Checkup::Item &item)
{
    m_item = item;
    m_title->showText(qtText(item.title));
    refresh();
}

void CheckRow::refresh()
{
    const bool busy = m_store.jobs().running().has_value();
    const RunState state = this->state();
    if (m_tick) {
        // Showing the store's choice is not the person's choice.
        const QSignalBlocker quiet(m_tick);
        // Unblocked, this would emit toggled and write the store's own value back through
        // setSelected().
        m_tick->setChecked(m_store.selection().count(m_item.id) > 0);
        m_tick->setEnabled(!busy);
    }
    if (m_symbol)
        m_symbol->setState(state);
    m_detail->showText(detailOf(m_item, m_store));
    m_detail->setColor(state == RunState::failed ? runstate::badTint() : Theme::inkSecondary);
    // The end iterator stands for "no note", also for an item without a fix. The comparisons below
    // call adminNotes() again, so it has to return the same container each time, not a copy.
    const auto note = m_item.fix ? m_store.adminNotes().find(*m_item.fix) : m_store.adminNotes().end();
    m_note->setVisible(note != m_store.adminNotes().end());
    m_note->showText(note != m_store.adminNotes().end() ? qtText(note->second) : QString());

    const auto &safe = m_store.safe();
    // Only the free-space row can show this chip, and a count of 0 hides it.
    const bool showsSafe = m_item.id == "free-space" && safe && safe->count > 0;
    m_safeChip->setVisible(showsSafe);
    if (showsSafe)
        m_safeChip->setText(qtText(Format::bytes(safe->allocatedBytes)) + QStringLiteral(" safe to clean"));
    m_amountChip->setVisible(m_item.amount.has_value());
    m_amountChip->setText(qtText(m_item.amount.value_or(std::string())));

    rebuildAction();
    // rebuildAction() has just set m_shownAction, so it can be dereferenced. While a job runs,
    // Turn On, Fix and Stop on USB and Network Drives are disabled; the two buttons that only
    // change the page stay usable, and a copy-command widget is left as it is.
    if (auto *control = qobject_cast<QPushButton *>(m_action);
        control && !qobject_cast<AdminCommandButton *>(m_action)) {
        const Action action = *m_shownAction;
        const bool waitsForJobs = action == Action::turnOn || action == Action::fix || action == Action::stopOnDrives;
        control->setEnabled(!(waitsForJobs && busy));
    }
}

QPushButton *CheckRow::button(const QString &title, std::function<void()> press)
{
    auto *button = new QPushButton(title, this);
    PointerCursor::apply(button);
    connect(button, &QPushButton::clicked, this, std::move(press));
    return button;
}

// Keeps the present widget while the action is unchanged, so a refresh does not replace a button
// for nothing. m_shownAction starts empty and so differs even from Action::none, which makes the
// first call always go through.
void CheckRow::rebuildAction()
{
    const Action action = actionOf(m_item, m_store);
    if (m_shownAction == action)
        return;
    m_shownAction = action;
    delete m_action;
    m_action = nullptr;
    const std::string fix = m_item.fix.value_or(std::string());
    switch (action) {
    case Action::none:
        return;
    case Action::copyCommand:
        // Without a command for this fix m_action stays null and the row shows no widget.
        if (const auto command = m_store.terminalCommand(fix))
            m_action = new AdminCommandButton(qtText(*command), this);
        break;
    case Action::turnOn:
        m_action = button(QStringLiteral("Turn On…"), [this, fix] { m_store.runAdministratorTask(fix); });
        break;
    case Action::fix:
    case Action::stopOnDrives:
        m_action =
            button(action == Action::fix ? QStringLiteral("Fix") : QStringLiteral("Stop on USB and Network Drives"),
                   [this, fix] { m_store.fix({ fix }); });
        break;
    case Action::reviewInOverview:
        m_action = button(QStringLiteral("Review in Overview"), [this] {
            m_navigation.setSelection(SidebarItem::overview);
            m_navigation.setPendingClean(true);
        });
        break;
    case Action::activity:
        m_action = button(QStringLiteral("Activity"), [this] { m_navigation.setSelection(SidebarItem::activity); });
        break;
    }
    if (m_action) {
        m_action->setObjectName(QStringLiteral("optimize.check.action"));
        m_row->addWidget(m_action, 0, Qt::AlignTop);
        // A child made after its parent became visible starts out hidden, so it is shown
        // explicitly.
        m_action->show();
    }
}

} // namespace sorvik

#include "moc_CheckRow.cpp"
