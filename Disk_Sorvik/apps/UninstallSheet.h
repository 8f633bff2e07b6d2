#pragma once
// Before an uninstall, what goes with each app: the app itself always, and each of the data it keeps,
// ticked or not (the safe ones are ticked to begin with). Warns while an app runs, offers to ask it to
// quit, and hands the choice to the cleanup store. Its list is its own copy: later loads do not reach
// an open sheet. Linux tells nobody when an app starts or quits, so while the sheet shows it looks again
// every second, off the main thread.

#include "Disk_Sorvik/apps/RunningApps.h"
#include "SorvikKit/records/InstalledApp.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class AppIcons;
class CleanupStore;
class JobCenter;

class UninstallSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRecheckMs = 1000;

    UninstallSheet(std::vector<AppDetails> details, CleanupStore &cleanup, JobCenter &jobs,
                   std::shared_ptr<RunningApps> running, QWidget *parent = nullptr);
    ~UninstallSheet() override;

    const std::vector<UninstallChoice> &choices() const { return m_choices; }
    const std::set<std::string> &runningIDs() const { return m_runningIDs; }
    std::uint64_t removedBytes() const;
    QString title() const;

    // Looks for the sheet's apps among the running processes (off the main thread); the answer lands later.
    void refreshRunning();
    // Asks the app's processes to quit; the notice goes once a later look finds none.
    void quit(const std::string &bundleId);
    // Hands the choice to the cleanup store and closes when the uninstall started.
    void uninstall();

    QPushButton *uninstallButton() const { return m_uninstall; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *freesLine() const { return m_frees; }
    QLabel *refusal() const { return m_refusal; }
    // The leftover boxes of one app, in list order.
    QList<QCheckBox *> boxes(std::size_t choice) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void tintUninstall();
    struct Section;

    QWidget *buildSection(std::size_t index, QWidget *parent);
    QWidget *leftoverRow(std::size_t choice, const Leftover &leftover, QWidget *parent);
    void setTicked(std::size_t choice, const Leftover &leftover, bool on);
    void setRunning(std::set<std::string> ids);
    void refresh();
    AppProcesses::App processApp(const InstalledApp &app) const;

    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    std::shared_ptr<RunningApps> m_running;
    std::vector<UninstallChoice> m_choices;
    std::set<std::string> m_runningIDs;
    AppIcons *m_icons;
    std::vector<std::unique_ptr<Section>> m_sections;
    QTimer m_recheck;
    bool m_checking = false;

    QLabel *m_frees = nullptr;
    QLabel *m_refusal = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_uninstall = nullptr;
};

} // namespace sorvik
