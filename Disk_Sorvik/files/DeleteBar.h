#pragma once
// The bottom bar of the Duplicates page, the deletion bar over the copies. With nothing being deleted
// it sums up the ticked copies and offers Keep Newest / Keep Oldest / Deselect All and the delete
// button, which asks before it hands the ticks to the cleanup store; its row stays empty without an
// answer. The outcome's note names the copies kept because no other copy was left.

#include "Disk_Sorvik/frame/DeletionBar.h"

class QAction;
class QLabel;

namespace sorvik {

class DuplicatesStore;
class ProminentButton;
class PullDownButton;

class DeleteBar : public DeletionBar
{
    Q_OBJECT
public:
    DeleteBar(DuplicatesStore &duplicates, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    PullDownButton *selectMenu() const { return m_select; }
    QAction *keepNewest() const { return m_keepNewest; }
    QAction *keepOldest() const { return m_keepOldest; }
    QAction *deselectAll() const { return m_deselectAll; }
    ProminentButton *deleteButton() const { return m_delete; }

    // The confirmation, then the deletion of the copies ticked when it is confirmed.
    void confirmDelete();

    // "Delete 2 Copies (4.7 MB)", "Delete 1 Copy (1 MB)"; "Delete Copies" with nothing ticked.
    static QString deleteTitle(std::size_t count, std::uint64_t bytes);

private:
    void refreshOwn() override;
    void deleteConfirmed();

    DuplicatesStore &m_duplicates;

    QWidget *m_selection;
    QLabel *m_summary;
    PullDownButton *m_select;
    QAction *m_keepNewest;
    QAction *m_keepOldest;
    QAction *m_deselectAll;
    ProminentButton *m_delete;
};

} // namespace sorvik
