/*
 * Builds a stack of rows over an update store and a job centre and keeps it in step with both. A
 * change signalled by either one leads to refresh(), which reads everything again and lets three
 * static functions choose the detail line, the button and the note from the state. The button's
 * meaning is kept in m_currentAction, which act() turns into a store call, so its title, enabled
 * state and action have to change together. The store and the job centre are held by reference and
 * must outlive the section.
 */
#include "Disk_Sorvik/settings/UpdatesSection.h"

#include "Disk_Sorvik/app/DesktopActions.h"
#include "Disk_Sorvik/settings/SettingRow.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/shell/SiteLinks.h"
#include "SorvikKit/updates/UpdateStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/core/ProductVersion.h"
#include "shared/text/Format.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kNotesLines = 3;
constexpr int kNotesSpacing = 4;

// A line break goes in only once there is text before it: "a" and "b" become "a\nb", an empty list
// gives an empty string, and empty lines at the start leave no blank line.
std::string joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const auto &line : lines)
        all += (all.empty() ? "" : "\n") + line;
    return all;
}

} // namespace

UpdatesSection::UpdatesSection(UpdateStore &updates, JobCenter &jobs, const DesktopActions &desktop,
                               FormatContext format, QWidget *parent)
    : RowStack(parent)
    , m_updates(updates)
    , m_jobs(jobs)
    , m_openUrl(desktop.openUrl)
    , m_format(std::move(format))
    , m_action(new BorderedButton)
    , m_releaseNotes(new QWidget)
    , m_notesText((new TextLabel({}, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping())
    , m_notesLink(new QPushButton(tr("Release notes")))
    , m_note((new TextLabel({}, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping())
    , m_automatic(new SwitchButton(tr("Check for updates automatically")))
{
    m_action->setObjectName(QStringLiteral("updateAction"));
    // Built here and not in the initialiser list because it takes m_action, a member declared
    // after m_status and so not yet set when m_status would be initialised.
    m_status = new SettingRow({}, {}, m_action);
    m_status->setObjectName(QStringLiteral("updateStatus"));

    m_notesText->setObjectName(QStringLiteral("releaseNotesText"));
    // At most three lines of the notes show.
    m_notesText->setMaximumHeight(kNotesLines * m_notesText->fontMetrics().lineSpacing());
    m_notesText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notesLink->setObjectName(QStringLiteral("releaseNotesLink"));
    m_notesLink->setFlat(true);
    m_notesLink->setFont(Typography::font(TextStyle::subheadline));
    m_notesLink->setForegroundRole(QPalette::Link);
    m_notesLink->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
    PointerCursor::apply(m_notesLink);
    auto *notes = new QVBoxLayout(m_releaseNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(kNotesSpacing);
    notes->addWidget(m_notesText);
    notes->addWidget(m_notesLink, 0, Qt::AlignLeft);

    m_note->setObjectName(QStringLiteral("updateNote"));
    m_automatic->setObjectName(QStringLiteral("automaticChecks"));

    addRow(m_status);
    addRow(m_releaseNotes);
    addRow(m_note);
    addRow(new SettingRow(tr("Check for updates automatically"),
                          tr("Once a day while the app is open. Never installs by itself."), m_automatic));

    connect(m_action, &QPushButton::clicked, this, &UpdatesSection::act);
    // The offer is looked up at the click, not stored at connect time, so the link follows the
    // newest state; in any state but Available the click does nothing.
    connect(m_notesLink, &QPushButton::clicked, this, [this] {
        if (const auto *available = std::get_if<UpdateState::Available>(&m_updates.state().value))
            m_openUrl(QUrl(qtText(SiteLinks::changelog(available->info.latest))));
    });
    // Listens to clicked because setChecked() does not emit it: refresh() can set the switch from
    // the store without writing the value back.
    connect(m_automatic, &SwitchButton::clicked, this, [this](bool on) { m_updates.setAutomaticChecks(on); });
    connect(&m_updates, &UpdateStore::changed, this, &UpdatesSection::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &UpdatesSection::refresh);
    // Fills the rows once by hand, since no change signal has arrived yet.
    refresh();
}

// With 0.1.0 running and 0.2.0 on offer this gives "Version 0.1.0 · Latest 0.2.0". States without
// a date or a version of their own, such as Checking, show the running version alone.
std::string UpdatesSection::versionDetail(const UpdateState &state, const FormatContext &format)
{
    std::string detail = "Version " + std::string(ProductVersion::shortVersion());
    if (const auto *upToDate = std::get_if<UpdateState::UpToDate>(&state.value))
        return detail + " \u00B7 Checked " + Format::dateAndTime(upToDate->checkedAt, format);
    if (const auto *available = std::get_if<UpdateState::Available>(&state.value))
        return detail + " \u00B7 Latest " + available->info.latest;
    if (const auto *ready = std::get_if<UpdateState::ReadyToRestart>(&state.value))
        return detail + " \u00B7 Latest " + ready->version;
    return detail;
}

UpdatesSection::Button UpdatesSection::actionButton(const UpdateState &state, bool jobRuns, bool installBlocked)
{
    const QString check = tr("Check for Updates");
    if (std::holds_alternative<UpdateState::Available>(state.value))
        return { tr("Install and Restart"), Action::install, !jobRuns && !installBlocked };
    if (std::holds_alternative<UpdateState::Downloading>(state.value) ||
        std::holds_alternative<UpdateState::Verifying>(state.value))
        return { tr("Cancel"), Action::cancel, true };
    // Both states keep the check button in place but disabled; the states not named in this
    // function get it enabled.
    const bool busy = std::holds_alternative<UpdateState::ReadyToRestart>(state.value) ||
        std::holds_alternative<UpdateState::Checking>(state.value);
    return { check, Action::check, !busy };
}

// The first match wins, so the order is the priority: a reason that blocks installing hides a
// notice, and the server shows only when nothing else has a say. The running-task line needs both
// a job and an offer, the same pair that disables the install button in actionButton(), so a
// greyed button gets its reason unless a notice stands before it.
std::optional<std::string> UpdatesSection::noteLine(const UpdateStore &updates, bool jobRuns)
{
    if (updates.installBlocked())
        return updates.installBlocked();
    if (updates.note())
        return updates.note();
    if (jobRuns && std::holds_alternative<UpdateState::Available>(updates.state().value))
        return std::string(UpdateStore::kFinishRunningTask);
    if (updates.server())
        return "Update server: " + *updates.server();
    return std::nullopt;
}

void UpdatesSection::refresh()
{
    const UpdateState &state = m_updates.state();
    const bool jobRuns = !m_jobs.isIdle();
    m_status->setTitle(qtText(state.statusText()));
    m_status->setSubtitle(qtText(versionDetail(state, m_format)));
    const Button button = actionButton(state, jobRuns, m_updates.installBlocked().has_value());
    m_action->setText(button.title);
    m_action->setEnabled(button.enabled);
    // Kept for act(), so that a click does what the title promised at the last refresh.
    m_currentAction = button.action;

    const auto *available = std::get_if<UpdateState::Available>(&state.value);
    // An offer without notes hides the whole block, its link included.
    m_releaseNotes->setVisible(available && !available->info.notes.empty());
    if (available)
        m_notesText->setText(qtText(joined(available->info.notes)));
    const auto note = noteLine(m_updates, jobRuns);
    m_note->setText(qtText(note.value_or(std::string())));
    m_note->setVisible(note.has_value());
    m_automatic->setChecked(m_updates.automaticChecks());
    update();
}

// A disabled button emits no click, so install() is not reached from here while the last refresh
// found a running job or a block.
void UpdatesSection::act()
{
    switch (m_currentAction) {
    case Action::check:
        return m_updates.checkNow();
    case Action::install:
        return m_updates.install();
    case Action::cancel:
        return m_updates.cancelInstall();
    }
}

} // namespace sorvik

#include "moc_UpdatesSection.cpp"
