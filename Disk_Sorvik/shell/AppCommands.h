#pragma once
// The main window's menu bar: the app menu (updates, Full Disk Access, the desktop widget, the Trash,
// Settings, Quit), View (Search, one item per page with Ctrl+1…8, Enclosing Folder, Edit Overview), Scan
// (Scan, Stop and the scopes) and Help (our site's pages, feedback, acknowledgements). Each item switches
// the page or calls one store; every enabled state follows the stores' published state. Items that lead
// to a page the app does not have yet stay disabled.

#include "Disk_Sorvik/app/DesktopActions.h"
#include "Disk_Sorvik/shell/PageRegistry.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace sorvik {

class AppModel;

class AppCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands hand to the app itself.
    struct AppActions
    {
        std::function<void()> showAcknowledgements;
        // Quits the way closing the window does (a deleting job is not cut off).
        std::function<void()> quit;
    };

    // volumeName: the startup disk's name, the title of the drive scope's item.
    AppCommands(QMenuBar *bar, AppModel &model, std::string volumeName, PageLookup pages, const DesktopActions &desktop,
                AppActions app, QObject *parent = nullptr);

    // The menu number of a page in the View menu (Ctrl and the digit); none for a page it leaves out.
    static std::optional<int> menuNumber(SidebarItem item);

    QMenu *appMenu() const { return m_appMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *scanMenu() const { return m_scanMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // An item by its title as the menu shows it ("Scan", "Choose Folder…", "Large Files").
    QAction *action(const QString &title) const;

    // Works every enabled state out again from the stores.
    void refresh();

private:
    void buildAppMenu(QMenuBar *bar);
    void buildViewMenu(QMenuBar *bar);
    void buildScanMenu(QMenuBar *bar);
    void buildHelpMenu(QMenuBar *bar);
    QAction *add(QMenu *menu, const QString &title, std::function<void()> act, const QKeySequence &shortcut = {});
    void observe();
    bool hasPage(SidebarItem item) const { return m_pages && bool(m_pages(item)); }
    void select(SidebarItem item);
    void goUp();

    AppModel &m_model;
    const std::string m_volumeName;
    PageLookup m_pages;
    DesktopActions m_desktop;
    AppActions m_app;
    QMenu *m_appMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_scanMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    std::map<QString, QAction *> m_actions;
    std::map<SidebarItem, QAction *> m_pageActions;
};

} // namespace sorvik
