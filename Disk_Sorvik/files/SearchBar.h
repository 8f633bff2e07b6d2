#pragma once
// The strip at the bottom of the Search page: the ticked hits summed up with "Deselect All" and
// "Delete…"; while the page's deletion runs its progress with "Stop"; once it has ended its outcome (or
// "Delete Failed" with the reason) until "Done".

#include "SorvikKit/channel/ProgressEvent.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace sorvik {

class CleanupStore;
class JobCenter;
class SearchStore;

class SearchBar : public QWidget
{
    Q_OBJECT
public:
    enum class Row { selection, progress, result };

    SearchBar(SearchStore &search, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    Row row() const;
    QLabel *summary() const { return m_summary; }
    QPushButton *deselectAll() const { return m_deselect; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *progressText() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *headline() const { return m_headline; }
    QLabel *detail() const { return m_detail; }
    QPushButton *doneButton() const { return m_done; }

    // The alert's message and text for the ticked hits: "Delete N items (size)?", then up to five names,
    // "and N others", and the closing sentence.
    static QString confirmTitle(std::uint64_t count, std::uint64_t bytes);
    static QString confirmText(const std::vector<std::string> &names);
    // The progress row's text: "Deleting… done of total" while deleting, else "Checking the items…".
    static QString progressText(const std::optional<ProgressEvent> &event);

    // Asks before deleting the ticked hits; returns the alert.
    QWidget *confirmDelete();

private:
    void refresh();
    void refreshProgress();
    QWidget *buildSelectionRow();
    QWidget *buildProgressRow();
    QWidget *buildResultRow();

    SearchStore &m_search;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    QStackedLayout *m_rows;
    QLabel *m_summary;
    QPushButton *m_deselect;
    QPushButton *m_delete;
    QLabel *m_progressText;
    QProgressBar *m_progressBar;
    QPushButton *m_stop;
    QLabel *m_headline;
    QLabel *m_detail;
    QPushButton *m_done;
};

} // namespace sorvik
