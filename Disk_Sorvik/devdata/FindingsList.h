#pragma once
// The list of a findings page: every section open, project groups closed until clicked, one row per
// finding with its tick; a menu on a row to show it in the file manager or copy its path. A reload with
// the same findings only updates the ticks, so scrolling and open groups stay where the user left them.

#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "SorvikKit/devdata/FindingSection.h"
#include "SorvikKit/devdata/FindingSelection.h"

#include <QTreeView>

#include <set>
#include <vector>

class QStandardItem;
class QStandardItemModel;

namespace sorvik {

class FindingsList : public QTreeView
{
    Q_OBJECT
public:
    FindingsList(ShowInFiles showInFiles, QWidget *parent = nullptr);

    void show(const std::vector<FindingSection> &sections, const FindingSelection &selection, bool enabled);

    QStandardItemModel *rows() const { return m_rows; }
    // The row's items of the finding at path; null when no row shows it.
    QStandardItem *titleItem(const QString &path) const;
    bool isProjectOpen(const QString &projectId) const;
    void setProjectOpen(const QString &projectId, bool open);
    // The menu's items for the row at index.
    QStringList menuItems(const QModelIndex &index) const;

signals:
    // The user flipped the tick of the finding at path.
    void toggled(const QString &path);

private:
    void rebuild(const std::vector<FindingSection> &sections, const FindingSelection &selection, bool enabled);
    void updateTicks(const FindingSelection &selection, bool enabled);
    void itemChanged(QStandardItem *item);
    void clickedRow(const QModelIndex &index);
    void showMenu(const QPoint &at);
    template<typename Visit> void eachRow(QStandardItem *parent, Visit visit) const;

    ShowInFiles m_showInFiles;
    QStandardItemModel *m_rows;
    std::vector<FindingSection> m_shown;
    bool m_updating = false;
};

} // namespace sorvik
