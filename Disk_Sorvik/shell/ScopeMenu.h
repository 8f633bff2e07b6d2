#pragma once
// The toolbar's scope menu: shows what a scan covers (the startup disk, Home or a folder) and picks
// another scope. Picking never scans by itself. Disabled while any long job runs.

#include "SorvikUI/controls/PullDownButton.h"

#include <string>

class QAction;
class QFileDialog;

namespace sorvik {

class JobCenter;
class ScanStore;

class ScopeMenu : public PullDownButton
{
    Q_OBJECT
public:
    // volumeName: the startup disk's name, the drive scope's title.
    ScopeMenu(ScanStore &scan, JobCenter &jobs, std::string volumeName, QWidget *parent = nullptr);

    // Shows the folder chooser on its own, not attached to a window, and returns it at once; a picked
    // folder becomes the scope, without a scan. The menu command "Choose Folder…" uses it too.
    static QFileDialog *chooseFolder(ScanStore &scan);

    QAction *driveAction() const { return m_drive; }
    QAction *homeAction() const { return m_home; }
    QAction *chooseAction() const { return m_choose; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ScanStore &m_scan;
    JobCenter &m_jobs;
    const std::string m_volumeName;
    const std::string m_homeFolder;
    QAction *m_drive = nullptr;
    QAction *m_home = nullptr;
    QAction *m_choose = nullptr;
};

} // namespace sorvik
