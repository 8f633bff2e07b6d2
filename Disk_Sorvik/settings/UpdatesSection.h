#pragma once
// The settings page's updates: where the app stands (up to date, an update available, a download's
// progress, a failure), the one action that fits, the offered update's notes, a line on why installing
// waits, and the switch of the daily automatic check. Everything comes from the update store and the
// job centre; clicks go straight to the store.

#include "Disk_Sorvik/settings/RowStack.h"
#include "SorvikKit/records/UpdateInfo.h"
#include "shared/text/FormatContext.h"

#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QUrl;

namespace sorvik {

class JobCenter;
class SettingRow;
class SwitchButton;
class TextLabel;
class UpdateStore;
struct DesktopActions;

class UpdatesSection : public RowStack
{
    Q_OBJECT
public:
    enum class Action { check, install, cancel };
    struct Button
    {
        QString title;
        Action action = Action::check;
        bool enabled = true;
        bool operator==(const Button &) const = default;
    };

    UpdatesSection(UpdateStore &updates, JobCenter &jobs, const DesktopActions &desktop, FormatContext format = {},
                   QWidget *parent = nullptr);

    // "Version 0.1.0", then " · Checked <date>" or " · Latest <version>" as the state has them.
    static std::string versionDetail(const UpdateState &state, const FormatContext &format = {});
    static Button actionButton(const UpdateState &state, bool jobRuns, bool installBlocked);
    // Why installing waits, a one-time notice, or the update server; none when nothing applies.
    static std::optional<std::string> noteLine(const UpdateStore &updates, bool jobRuns);

    SettingRow *statusRow() const { return m_status; }
    QPushButton *actionButton() const { return m_action; }
    QWidget *releaseNotes() const { return m_releaseNotes; }
    TextLabel *notesText() const { return m_notesText; }
    QPushButton *releaseNotesLink() const { return m_notesLink; }
    TextLabel *noteText() const { return m_note; }
    SwitchButton *automaticSwitch() const { return m_automatic; }

private:
    void refresh();
    void act();

    UpdateStore &m_updates;
    JobCenter &m_jobs;
    std::function<bool(const QUrl &)> m_openUrl;
    FormatContext m_format;
    SettingRow *m_status;
    QPushButton *m_action;
    QWidget *m_releaseNotes;
    TextLabel *m_notesText;
    QPushButton *m_notesLink;
    TextLabel *m_note;
    SwitchButton *m_automatic;
    Action m_currentAction = Action::check;
};

} // namespace sorvik
