#pragma once
// One folder of the scan on the Overview: the path bar of the folders opened so far, a bar of the
// folder's largest items and one row per item with its share. Folders that were read open in the
// browser (through the overview store, which lists them with the engine); everything else opens in
// the preview window. Space previews the selected row; its menu also shows it in Files and copies its
// path. The browser follows the store's trail and listing; until a new listing arrives it keeps the
// last one on screen.

#include "Disk_Sorvik/overview/Crumb.h"
#include "SorvikUI/files/FileActions.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QMenu;

namespace sorvik {

class FolderRowModel;
class OverviewStore;
class PathBar;
class SegmentBar;

class FolderBrowser : public QWidget
{
    Q_OBJECT
public:
    // backToCategories only for a drive scan: a folder scan cannot leave its root.
    FolderBrowser(OverviewStore &overview, std::function<std::vector<Crumb>()> crumbs,
                  std::function<void()> backToCategories, FileActions actions, QWidget *parent = nullptr);

    // Opens the row of that name: a read folder in the browser, anything else in the preview.
    void open(const QString &name);
    // Previews the selected row (or closes the preview that shows it).
    void previewSelection();
    // Fills the menu of the row of that name; leaves it empty for a name the listing lacks or cannot
    // hand back (a name that is not valid text).
    void fillMenu(QMenu *menu, const QString &name);
    void select(const QString &name);
    std::optional<QString> selection() const { return m_selection; }

    PathBar *pathBar() const { return m_pathBar; }
    SegmentBar *segmentBar() const { return m_segments; }
    QListView *list() const { return m_list; }
    FolderRowModel *model() const { return m_model; }
    QLabel *truncatedNote() const { return m_truncated; }
    QPushButton *showMoreButton() const { return m_showMore; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showMenu(const QPoint &position);
    // The full path of the named entry, when it can be handed to the desktop.
    std::optional<QString> pathOf(const QString &name) const;

    OverviewStore &m_overview;
    std::function<std::vector<Crumb>()> m_crumbs;
    FileActions m_actions;
    std::optional<QString> m_selection;
    PathBar *m_pathBar;
    SegmentBar *m_segments;
    FolderRowModel *m_model;
    QListView *m_list;
    QLabel *m_truncated;
    QPushButton *m_showMore;
};

} // namespace sorvik
