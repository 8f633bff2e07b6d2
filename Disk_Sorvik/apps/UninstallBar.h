#pragma once
// The bottom bar of the installed apps: how many apps are checked and their size with Uncheck All and
// Uninstall; while an uninstall runs, its progress with Stop; when it has ended, what was freed, what was
// kept and which apps stayed (with the engine's reason), until Done.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace sorvik {

class AppsStore;
class CleanupStore;
class DeletingProgress;
class JobCenter;

class UninstallBar : public QWidget
{
    Q_OBJECT
public:
    UninstallBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, std::function<void()> uninstallChecked,
                 QWidget *parent = nullptr);

    enum class Row { checked, progress, report };
    Row row() const;

    QLabel *summary() const { return m_summary; }
    QLabel *detailsFailure() const { return m_detailsFailure; }
    QPushButton *uncheckAll() const { return m_uncheckAll; }
    QPushButton *uninstallButton() const { return m_uninstall; }
    DeletingProgress *progress() const { return m_progress; }
    QLabel *headline() const { return m_headline; }
    QLabel *detail() const { return m_detail; }
    // The "<app> wasn’t removed: <reason>" lines, in order.
    QStringList failureLines() const;
    QPushButton *done() const { return m_done; }

private:
    QWidget *checkedRow();
    QWidget *reportRow();
    void refresh();
    void refreshChecked();
    void refreshReport();
    QString appName(const std::string &target) const;

    AppsStore &m_apps;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    std::function<void()> m_uninstallChecked;

    QStackedWidget *m_rows;
    QLabel *m_summary;
    QLabel *m_detailsFailure;
    QPushButton *m_uncheckAll;
    QPushButton *m_uninstall;
    DeletingProgress *m_progress;
    QLabel *m_headline;
    QLabel *m_detail;
    QWidget *m_failures;
    QVBoxLayout *m_failureLines;
    QPushButton *m_done;
};

} // namespace sorvik
