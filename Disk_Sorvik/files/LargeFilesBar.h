#pragma once
// The bottom bar of the Large Files page. With nothing of this page being deleted it sums up the
// ticked rows and offers Copy Paths, Show in Files and Delete…, which asks before it hands the ticked
// items to the cleanup store; while that deletion runs it shows its progress with Stop, and then its
// outcome until Done. Holds no state of its own.

#include "SorvikUI/files/FileActions.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace sorvik {

class CleanupStore;
class CopyButton;
class DeleteOutcome;
class DeletingProgress;
class JobCenter;
class LargeFilesStore;
class ProminentButton;
struct LargeItem;

class LargeFilesBar : public QWidget
{
    Q_OBJECT
public:
    enum class Face { checked, progress, outcome };

    LargeFilesBar(LargeFilesStore &large, CleanupStore &cleanup, JobCenter &jobs, FileActions actions,
                  QWidget *parent = nullptr);

    Face face() const { return m_face; }
    QLabel *summary() const { return m_summary; }
    CopyButton *copyButton() const { return m_copy; }
    QPushButton *showButton() const { return m_show; }
    ProminentButton *deleteButton() const { return m_delete; }
    DeletingProgress *progress() const { return m_progress; }
    DeleteOutcome *outcome() const { return m_outcome; }

    // The confirmation for the ticked items, then their deletion.
    void confirmDelete();

    // "Delete 3 items (4.2 GB)?" and the names of the first five items, "and N others", the warning.
    static QString confirmationTitle(std::size_t count, std::uint64_t bytes);
    static QString confirmationText(const std::vector<LargeItem> &items);

private:
    void refresh();
    void showFace(Face face);
    void refreshChecked();
    void deleteConfirmed();

    LargeFilesStore &m_large;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    FileActions m_actions;
    Face m_face = Face::checked;
    // The last confirmed deletion could not start because another task ran.
    bool m_refused = false;

    QStackedLayout *m_faces;
    QLabel *m_summary;
    CopyButton *m_copy;
    QPushButton *m_show;
    ProminentButton *m_delete;
    DeletingProgress *m_progress;
    DeleteOutcome *m_outcome;
};

} // namespace sorvik
