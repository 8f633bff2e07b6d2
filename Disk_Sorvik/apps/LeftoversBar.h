#pragma once
// The bottom bar of the leftovers, the deletion bar over the ticked groups: their size with Show in
// Files and Delete…, which confirms first and then deletes exactly the groups the confirmation named;
// while the deletion runs, "Deleting…" with Stop and a bar that does not count.

#include "Disk_Sorvik/frame/DeletionBar.h"
#include "SorvikKit/records/DeletedAppLeftovers.h"

#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;

namespace sorvik {

class AppsStore;

class LeftoversBar : public DeletionBar
{
    Q_OBJECT
public:
    LeftoversBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    // Whether the bar belongs on the page now: groups are ticked, or a leftovers deletion has something
    // to show.
    static bool isWanted(const AppsStore &apps, const CleanupStore &cleanup);

    // The confirmation's texts for these groups and their deletable bytes.
    static QString confirmationTitle(std::size_t groups, std::uint64_t bytes);
    static QString confirmationMessage(const std::vector<DeletedAppLeftovers::Group> &groups);

    // Asks for confirmation (the box is returned for tests); Delete then deletes what it named.
    QMessageBox *confirmDelete();

    QLabel *summary() const { return m_summary; }
    QLabel *notice() const { return m_notice; }
    QPushButton *showInFiles() const { return m_showInFiles; }
    QPushButton *deleteButton() const { return m_delete; }

private:
    QWidget *offerRow();
    void refreshOwn() override;
    void reveal() const;

    AppsStore &m_apps;
    QLabel *m_summary;
    QLabel *m_notice;
    QPushButton *m_showInFiles;
    QPushButton *m_delete;
};

} // namespace sorvik
