#pragma once
// The bottom bar of the installed apps, the deletion bar of an uninstall: how many apps are checked and
// their size with Uncheck All and Uninstall; while an uninstall runs, its progress with Stop; when it
// has ended, what was freed, what was kept and which apps stayed (with the engine's reason), until Done.

#include "Disk_Sorvik/frame/DeletionBar.h"

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class AppsStore;

class UninstallBar : public DeletionBar
{
    Q_OBJECT
public:
    UninstallBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, std::function<void()> uninstallChecked,
                 QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    QLabel *detailsFailure() const { return m_detailsFailure; }
    QPushButton *uncheckAll() const { return m_uncheckAll; }
    QPushButton *uninstallButton() const { return m_uninstall; }
    // The "<app> wasn’t removed: <reason>" lines, in order.
    QStringList failureLines() const;

private:
    QWidget *checkedRow();
    void refreshOwn() override;
    Outcome outcomeOf(const CleanupState &state) const override;
    void refreshChecked();
    void refreshFailures();
    QString appName(const std::string &target) const;

    AppsStore &m_apps;
    std::function<void()> m_uninstallChecked;

    QLabel *m_summary;
    QLabel *m_detailsFailure;
    QPushButton *m_uncheckAll;
    QPushButton *m_uninstall;
    QWidget *m_failures;
    QVBoxLayout *m_failureLines;
};

} // namespace sorvik
