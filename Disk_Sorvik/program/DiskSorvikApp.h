#pragma once
// The app as the desktop sees it: puts the stored appearance in force before any window shows, builds
// the model and the main window, begins the start-up sequence and answers approval requests once the
// window's first frame is on the screen, opens the links it is handed, brings the window back when a
// later launch asks, and quits when the window closes unless something still needs the app (a deletion
// under way, an approval panel shown or waiting).

#include "Disk_Sorvik/app/AppLifetime.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/app/BackgroundRun.h"
#include "Disk_Sorvik/approval/ConfirmPanels.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "Disk_Sorvik/shell/WindowActivation.h"
#include "SorvikKit/monitor/LoginItemService.h"
#include "SorvikUI/appearance/AppAppearance.h"
#include "SorvikUI/appearance/AppLook.h"
#include "platform/DBusNotificationCenter.h"
#include "platform/PortalAppearance.h"
#include "platform/QtExecutor.h"
#include "platform/notifications/FreedesktopNotifier.h"
#include "shared/core/Clock.h"
#include "shared/core/SerialExecutor.h"
#include "shared/settings/FileSettingsStore.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace sorvik {

class AcknowledgementsWindow;
class AppCommands;
class MainWindow;

class DiskSorvikApp : public QObject
{
    Q_OBJECT
public:
    // How long a running desktop portal may take to tell its colour scheme before the window shows.
    static constexpr int kLookWaitMs = 250;

    // Create after the QApplication.
    explicit DiskSorvikApp(const std::filesystem::path &settingsFolder, QObject *parent = nullptr);
    ~DiskSorvikApp() override;

    // Applies the appearance and shows the window; links given at launch are opened once the start-up
    // sequence has begun.
    void launch(QStringList links);
    // The same without showing the window: the links are opened once the start-up sequence has finished,
    // and the app quits when the work they started is done, unless the window was opened meanwhile.
    void launchInBackground(QStringList links);
    // Links from a later launch, the monitor or the widget host.
    void openLinks(const QStringList &links);
    // A later launch without links: the window comes back and the app is told it was reopened.
    void reopen();

    AppModel &model() { return m_model; }
    AppLifetime &lifetime() { return m_lifetime; }
    ConfirmPanels &approvals() { return m_approvals; }
    MainWindow *window() const { return m_window.get(); }

private:
    AppServices services();
    void buildWindow();
    void showWindow();
    void backgroundRunFinished();
    void firstFrame();
    void showAcknowledgements();
    // Quits the way closing the window does: a deleting job is not cut off.
    void quitLikeClosing();
    // Quit from the menu: at once when nothing holds the app, else the window stays until it is free.
    void quit();

    QtExecutor m_main;
    SerialExecutor m_background { "sorvik-capacity" };
    SystemClock m_clock;
    // Declared after the clock and before the model: its thread ends before either goes.
    SerialExecutor m_activityThread { "sorvik-activity" };
    FileSettingsStore m_defaults;
    FileSettingsStore m_monitorDefaults;
    platform::DBusNotificationCenter m_notices;
    platform::PortalAppearance m_desktop;
    AppLook m_look;
    AppAppearance m_appearance;
    WindowActivation m_activation;
    // Desktop notices of the app itself (a finished fix run); clicking one opens its link here.
    platform::FreedesktopNotifier m_notifier { [this](const std::string &link) {
        m_model.open(link);
    } };
    LoginItemService m_loginItem;
    // Declared after the login item, so its queue is done before the login item goes.
    SerialExecutor m_loginItems { "sorvik-login" };
    AppModel m_model;
    PageContext m_pages { m_model, m_appearance, DesktopActions::system() };
    AppLifetime m_lifetime { m_model.jobs() };
    // Names who asks for an approval, reading /proc and desktop entries.
    SerialExecutor m_askers { "sorvik-askers" };
    ConfirmPanels m_approvals { { m_main, m_askers } };
    std::unique_ptr<MainWindow> m_window;
    AppCommands *m_commands = nullptr;
    std::unique_ptr<AcknowledgementsWindow> m_acknowledgements;
    std::unique_ptr<BackgroundRun> m_backgroundRun;
    QStringList m_launchLinks;
    bool m_launched = false;
};

} // namespace sorvik
