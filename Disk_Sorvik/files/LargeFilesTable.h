#pragma once
// The Large Files page's list: the store's listing in a sortable table (Size, largest first, to start)
// with a check box on every row that can be deleted, one selected row shared with the store, and per
// row: Preview, Show in Files, Copy Path and, for a row that can be deleted, Delete… after a
// confirmation. A double-click shows the row in Files and Space previews the selected row; neither acts
// on a row whose path is lossy. Return ticks or unticks the selected row, so several rows can be
// deleted together from the keyboard.

#include "SorvikUI/files/FileActions.h"

#include <QTableView>

#include <optional>
#include <string>

class QMenu;

namespace sorvik {

class CleanupStore;
class JobCenter;
class LargeFilesStore;
class LargeFilesTableModel;
struct LargeItem;

class LargeFilesTable : public QTableView
{
    Q_OBJECT
public:
    LargeFilesTable(LargeFilesStore &large, CleanupStore &cleanup, JobCenter &jobs, FileActions actions,
                    QWidget *parent = nullptr);

    LargeFilesTableModel *tableModel() const { return m_model; }
    // The menu of the row the click fell on; no row gives a menu without entries. The caller owns it.
    QMenu *menuFor(int row);
    // The one-row confirmation, then the deletion of that item alone.
    void confirmDelete(const LargeItem &item);
    void showInFiles(int row);
    void preview(int row);

    static QString confirmationText(const LargeItem &item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    // Shares the width left by the fixed columns between Name and Location, 320 to 240.
    void fitColumns();
    void followSelection();
    void selectionPicked();

    LargeFilesStore &m_large;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    FileActions m_actions;
    LargeFilesTableModel *m_model;
    std::optional<std::string> m_shownSelection;
    bool m_onScreen = false;
    bool m_following = false;
};

} // namespace sorvik
