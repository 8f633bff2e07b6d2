#pragma once
// The bottom bar of the Large Files page, the deletion bar over its ticked items. With nothing of this
// page being deleted it sums up the ticked rows and offers Copy Paths, Show in Files and Delete…, which
// asks before it hands the ticked items to the cleanup store.

#include "Disk_Sorvik/frame/DeletionBar.h"
#include "SorvikUI/files/FileActions.h"

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;

namespace sorvik {

class CopyButton;
class LargeFilesStore;
class ProminentButton;
struct LargeItem;

class LargeFilesBar : public DeletionBar
{
    Q_OBJECT
public:
    LargeFilesBar(LargeFilesStore &large, CleanupStore &cleanup, JobCenter &jobs, FileActions actions,
                  QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    CopyButton *copyButton() const { return m_copy; }
    QPushButton *showButton() const { return m_show; }
    ProminentButton *deleteButton() const { return m_delete; }

    // The confirmation for the ticked items, then their deletion.
    void confirmDelete();

    // "Delete 3 items (4.2 GB)?" and the names of the first five items, "and N others", the warning.
    static QString confirmationTitle(std::size_t count, std::uint64_t bytes);
    static QString confirmationText(const std::vector<LargeItem> &items);

private:
    void refreshOwn() override;
    void deleteConfirmed();

    LargeFilesStore &m_large;
    FileActions m_actions;

    QLabel *m_summary;
    CopyButton *m_copy;
    QPushButton *m_show;
    ProminentButton *m_delete;
};

} // namespace sorvik
