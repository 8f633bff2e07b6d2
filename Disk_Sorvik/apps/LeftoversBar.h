#pragma once
// The bottom bar of the leftovers: the ticked groups and their size with Show in Files and Delete…;
// while the deletion runs, "Deleting…" with Stop; after it, the result until Done. Delete… confirms
// first and then deletes exactly the groups the confirmation named.

#include "SorvikKit/records/DeletedAppLeftovers.h"

#include <QWidget>

#include <vector>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace sorvik {

class AppsStore;
class CleanupStore;
class JobCenter;

class LeftoversBar : public QWidget
{
    Q_OBJECT
public:
    enum class Row { offer, progress, result };

    LeftoversBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    // Whether the bar belongs on the page now: groups are ticked, or a leftovers deletion has something
    // to show.
    static bool isWanted(const AppsStore &apps, const CleanupStore &cleanup);
    Row row() const;

    // The confirmation's texts for these groups and their deletable bytes.
    static QString confirmationTitle(std::size_t groups, std::uint64_t bytes);
    static QString confirmationMessage(const std::vector<DeletedAppLeftovers::Group> &groups);

    // Asks for confirmation (the box is returned for tests); Delete then deletes what it named.
    QMessageBox *confirmDelete();

    QLabel *summary() const { return m_summary; }
    QLabel *notice() const { return m_notice; }
    QPushButton *showInFiles() const { return m_showInFiles; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *stop() const { return m_stop; }
    QLabel *title() const { return m_title; }
    QLabel *message() const { return m_message; }
    QPushButton *done() const { return m_done; }

private:
    QWidget *offerRow();
    QWidget *progressRow();
    QWidget *resultRow();
    void refresh();
    void reveal() const;

    AppsStore &m_apps;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    QStackedWidget *m_rows;
    QLabel *m_summary;
    QLabel *m_notice;
    QPushButton *m_showInFiles;
    QPushButton *m_delete;
    QPushButton *m_stop;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_done;
};

} // namespace sorvik
