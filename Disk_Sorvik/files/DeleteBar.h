#pragma once
// The bottom bar of the Duplicates page. With nothing being deleted it sums up the ticked copies and
// offers Keep Newest / Keep Oldest / Deselect All and the delete button, which asks before it hands the
// ticks to the cleanup store; while that deletion runs it shows its progress with Stop, and then its
// outcome until Done. Shows nothing without an answer. Holds no state of its own.

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace sorvik {

class CleanupStore;
class DeleteOutcome;
class DeletingProgress;
class DuplicatesStore;
class JobCenter;
class ProminentButton;

class DeleteBar : public QWidget
{
    Q_OBJECT
public:
    enum class Face { selection, progress, outcome, empty };

    DeleteBar(DuplicatesStore &duplicates, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    Face face() const { return m_face; }
    QLabel *summary() const { return m_summary; }
    QPushButton *selectMenu() const { return m_select; }
    QAction *keepNewest() const { return m_keepNewest; }
    QAction *keepOldest() const { return m_keepOldest; }
    QAction *deselectAll() const { return m_deselectAll; }
    ProminentButton *deleteButton() const { return m_delete; }
    DeletingProgress *progress() const { return m_progress; }
    DeleteOutcome *outcome() const { return m_outcome; }

    // The confirmation, then the deletion of the copies ticked when it is confirmed.
    void confirmDelete();

    // "Delete 2 Copies (4.7 MB)", "Delete 1 Copy (1 MB)"; "Delete Copies" with nothing ticked.
    static QString deleteTitle(std::size_t count, std::uint64_t bytes);

private:
    void refresh();
    void refreshSelection();
    void showFace(Face face);
    void deleteConfirmed();

    DuplicatesStore &m_duplicates;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    Face m_face = Face::empty;
    // The last confirmed deletion could not start because another task ran.
    bool m_refused = false;

    QStackedLayout *m_faces;
    QLabel *m_summary;
    QPushButton *m_select;
    QAction *m_keepNewest;
    QAction *m_keepOldest;
    QAction *m_deselectAll;
    ProminentButton *m_delete;
    DeletingProgress *m_progress;
    DeleteOutcome *m_outcome;
};

} // namespace sorvik
