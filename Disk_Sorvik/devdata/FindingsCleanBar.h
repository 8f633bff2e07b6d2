#pragma once
// The foot of a findings page: what is ticked and the Clean button; after the user confirms, the clean's
// progress with Stop; then what was freed, or why the clean failed, until Done. It shows the cleanup
// store's state only while the cleanup is this area's own.

#include "SorvikKit/devdata/FindingsAreaStore.h"

#include <QWidget>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace sorvik {

class JobCenter;
class ThemedLabel;

class FindingsCleanBar : public QWidget
{
    Q_OBJECT
public:
    enum class Row { selection, progress, report };

    FindingsCleanBar(FindingsAreaStore &store, JobCenter &jobs, const QString &identifier, QWidget *parent = nullptr);

    Row row() const;
    static QString summary(std::uint64_t count, std::uint64_t bytes);
    static QString buttonTitle(std::uint64_t count, std::uint64_t bytes);
    // The progress line of a running clean.
    static QString progressText(const std::optional<ProgressEvent> &event);

    // Asks about the ticked findings as they are now; a yes deletes exactly those.
    QMessageBox *confirm();
    void refresh();

    QPushButton *cleanButton() const { return m_clean; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *doneButton() const { return m_done; }
    ThemedLabel *summaryLabel() const { return m_summary; }
    ThemedLabel *refusalLabel() const { return m_refusal; }
    ThemedLabel *progressLabel() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_bar; }
    ThemedLabel *headline() const { return m_headline; }
    ThemedLabel *detail() const { return m_detail; }

private:
    QWidget *buildSelection();
    QWidget *buildProgress();
    QWidget *buildReport();
    void refreshProgress();
    void start(const FindingsAreaStore::Snapshot &snapshot);

    FindingsAreaStore &m_store;
    JobCenter &m_jobs;
    QStackedLayout *m_rows;
    ThemedLabel *m_summary;
    ThemedLabel *m_refusal;
    QPushButton *m_clean;
    ThemedLabel *m_progressText;
    QProgressBar *m_bar;
    QPushButton *m_stop;
    ThemedLabel *m_headline;
    ThemedLabel *m_detail;
    QPushButton *m_done;
};

} // namespace sorvik
