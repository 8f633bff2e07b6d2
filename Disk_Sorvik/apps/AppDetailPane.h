#pragma once
// The detail side of the installed apps: the selected app's icon, name, version and path with Copy Path
// and Show in Files, its Uninstall… button, and the data it keeps grouped by place. Asks the engine
// nothing: the page hands it the selected app and its loaded details.

#include "SorvikKit/records/InstalledApp.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace sorvik {

class AppIcons;
class AppsStore;
class Spinner;
class CopyButton;
class JobCenter;
class PathField;

class AppDetailPane : public QWidget
{
    Q_OBJECT
public:
    AppDetailPane(AppsStore &apps, JobCenter &jobs, std::function<void()> uninstall, QWidget *parent = nullptr);

    void show(std::optional<InstalledApp> app, std::optional<AppDetails> details);

    QLabel *placeholder() const { return m_placeholder; }
    QLabel *name() const { return m_name; }
    QLabel *version() const { return m_version; }
    PathField *path() const { return m_path; }
    QPushButton *showInFiles() const { return m_showInFiles; }
    QPushButton *uninstallButton() const { return m_uninstall; }
    QLabel *failure() const { return m_failure; }
    Spinner *indicator() const { return m_busy; }
    // The data list's rows, top to bottom: "App", then each group's header and items.
    QWidget *dataList() const { return m_data; }

private:
    QWidget *buildContent();
    void refresh();
    void fillData(const AppDetails &details);
    void copyPath() const;
    void revealPath() const;

    AppsStore &m_apps;
    JobCenter &m_jobs;
    std::function<void()> m_uninstallAction;
    AppIcons *m_icons;
    std::optional<InstalledApp> m_app;
    std::optional<AppDetails> m_details;

    QStackedWidget *m_pages;
    QLabel *m_placeholder;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_version;
    PathField *m_path;
    CopyButton *m_copy;
    QPushButton *m_showInFiles;
    QAction *m_revealAction;
    QPushButton *m_uninstall;
    QLabel *m_failure;
    Spinner *m_busy;
    QWidget *m_data;
    QVBoxLayout *m_dataRows;
};

} // namespace sorvik
