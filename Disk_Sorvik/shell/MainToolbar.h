#pragma once
// The main window's toolbar over the pages: the scope menu at the leading end, next to the sidebar, and
// the Scan button (or the overview's edit actions) at the trailing end. Fixed in place.

#include <QToolBar>

#include <string>

namespace sorvik {

class AppModel;
class PrimaryActions;
class ScopeMenu;

class MainToolbar : public QToolBar
{
    Q_OBJECT
public:
    // volumeName: the startup disk's name.
    MainToolbar(AppModel &model, std::string volumeName, QWidget *parent = nullptr);

    ScopeMenu *scopeMenu() const { return m_scope; }
    PrimaryActions *primaryActions() const { return m_primary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScopeMenu *m_scope;
    PrimaryActions *m_primary;
};

} // namespace sorvik
