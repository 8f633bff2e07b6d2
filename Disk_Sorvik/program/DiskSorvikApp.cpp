#include "Disk_Sorvik/program/DiskSorvikApp.h"

#include "Disk_Sorvik/app/BuildInfo.h"
#include "Disk_Sorvik/program/AppLog.h"
#include "Disk_Sorvik/settings/AcknowledgementsWindow.h"
#include "Disk_Sorvik/sheets/AccessSheet.h"
#include "Disk_Sorvik/sheets/FeedbackSheet.h"
#include "Disk_Sorvik/shell/AppCommands.h"
#include "Disk_Sorvik/shell/MainWindow.h"
#include "SorvikKit/activity/SystemActivitySampler.h"
#include "SorvikUI/files/PreviewWindow.h"
#include "SorvikUI/files/QuickLookPanel.h"
#include "shared/core/Environment.h"
#include "shared/files/SharedFiles.h"
#include "shared/process/EngineLocation.h"
#include "shared/settings/MenuBarSettings.h"
#include "shared/volumes/StartupDriveReader.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include <unistd.h>

namespace sorvik {
namespace {

std::optional<SharedFiles> sharedFiles()
{
    return SharedFiles::current(std::string(BuildInfo::appGroup));
}

// Where the acknowledgements window's frame is kept between runs.
constexpr std::string_view kAcknowledgementsFrameKey = "AcknowledgementsFrame";

} // namespace

DiskSorvikApp::DiskSorvikApp(const std::filesystem::path &settingsFolder, QObject *parent)
    : QObject(parent)
    , m_defaults(settingsFolder, std::string(BuildInfo::appId))
    , m_monitorDefaults(settingsFolder, std::string(MenuBarSettings::domain))
    , m_look(m_desktop)
    , m_appearance(m_defaults, &m_monitorDefaults, m_notices, m_look)
    , m_loginItem(LoginItemService::monitorBeside(ownProgramPath()),
                  LoginItemService::autostartFolderIn(currentEnvironment()), sharedFiles())
    , m_model(services())
{
    // Closing the window quits only when the lifetime rule says so.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(&m_lifetime, &AppLifetime::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    // An approval shown or waiting keeps the app; the socket closes when the app quits.
    m_lifetime.setApprovalsPending([this] { return m_approvals.isBusy(); });
    connect(&m_approvals, &ConfirmPanels::busyChanged, &m_lifetime, &AppLifetime::reconsider);
    connect(&m_approvals, &ConfirmPanels::deletionEnded, &m_model, &AppModel::refreshAfterDeletion);
    connect(qApp, &QCoreApplication::aboutToQuit, &m_approvals, &ConfirmPanels::stop);
}

DiskSorvikApp::~DiskSorvikApp() = default;

AppServices DiskSorvikApp::services()
{
    const std::string engine = engineExecutableURL();
    return AppServices {
        .main = m_main,
        .background = m_background,
        .clock = m_clock,
        .defaults = m_defaults,
        .activation = m_activation,
        .engineTransport = [engine] { return AppModel::makeTransport(engine); },
        .startupDisk = [drive = std::make_shared<StartupDriveReader>()] { return drive->read(); },
        .activitySampler = std::make_shared<SystemActivitySampler>(),
        .container = SharedFiles::current(std::string(BuildInfo::appGroup)),
        .activityThread = &m_activityThread,
        .notifier = &m_notifier,
        .loginItem = &m_loginItem,
        .monitorStamp = [this] { return m_loginItem.bundleStamp(); },
        .loginItemThread = &m_loginItems,
        .monitorDefaults = &m_monitorDefaults,
        .notices = &m_notices,
        .sharedFiles = sharedFiles,
        .processId = static_cast<int>(::getpid()),
        // The installing engine waits for this process to end before it replaces the app.
        .terminate = [] { QTimer::singleShot(0, qApp, &QApplication::quit); },
    };
}

void DiskSorvikApp::launch(QStringList links)
{
    m_launchLinks = std::move(links);
    buildWindow();
    // Following the desktop's scheme, wait a moment for a running portal to tell it, rather than flash
    // the light look at a dark desktop. A portal that first has to be started is not waited for.
    if (m_appearance.current() == AppAppearance::Choice::automatic && m_desktop.isServiceRunning()) {
        connect(&m_desktop, &platform::PortalAppearance::colorSchemeRead, this, &DiskSorvikApp::showWindow);
        QTimer::singleShot(kLookWaitMs, this, &DiskSorvikApp::showWindow);
        return;
    }
    showWindow();
}

void DiskSorvikApp::launchInBackground(QStringList links)
{
    buildWindow();
    m_backgroundRun = std::make_unique<BackgroundRun>(m_model.scan(), m_model.widgetSync());
    connect(m_backgroundRun.get(), &BackgroundRun::finished, this, &DiskSorvikApp::backgroundRunFinished,
            Qt::QueuedConnection);
    connect(m_window.get(), &MainWindow::shown, m_backgroundRun.get(), &BackgroundRun::windowOpened);
    appLog().info("Started without a window.");
    m_model.startInBackground([this, links = std::move(links)] {
        openLinks(links);
        m_backgroundRun->begin();
    });
    m_approvals.startUnlessSnapshotting(m_defaults);
}

void DiskSorvikApp::backgroundRunFinished()
{
    if (m_window->isVisible())
        return;
    appLog().info("The work asked for without a window is done.");
    // As if the unseen window were closed: a deletion or an approval still under way holds the app.
    m_lifetime.windowClosed();
}

void DiskSorvikApp::buildWindow()
{
    // Before any window exists, so the first frame is drawn in the right look.
    m_appearance.applyAtLaunch();
    m_desktop.start();

    const std::string volumeName = ScanScope::startupVolumeName();
    MainWindow::Sheets sheets {
        .access = [this](QWidget *window) -> QDialog * {
            return new AccessSheet(
                m_model.access(), m_pages.desktop, [this] { quitLikeClosing(); }, window);
        },
        .feedback = [this](QWidget *window) -> QDialog * {
            return new FeedbackSheet(FeedbackSheet::versionsLine(), m_pages.desktop, window);
        },
    };
    m_window = std::make_unique<MainWindow>(m_pages, volumeName, PageRegistry::lookup(), std::move(sheets));
    m_commands = new AppCommands(m_window->menuBar(), m_model, volumeName, PageRegistry::lookup(), m_pages.desktop,
                                 { [this] { showAcknowledgements(); },
                                   [this] {
                                       quit();
                                   } },
                                 this);
    m_activation.setWindow(m_window.get());
    connect(m_window.get(), &MainWindow::firstFramePainted, this, &DiskSorvikApp::firstFrame);
    connect(m_window.get(), &MainWindow::shown, &m_lifetime, &AppLifetime::windowShown);
    connect(m_window.get(), &MainWindow::closed, &m_lifetime, &AppLifetime::windowClosed);
}

void DiskSorvikApp::showWindow()
{
    if (m_window->isVisible() || m_launched)
        return;
    m_window->show();
}

void DiskSorvikApp::firstFrame()
{
    if (m_launched)
        return;
    m_launched = true;
    appLog().info("The main window is shown.");
    // Everything that can wait for the first frame starts now: the engine, the saved scan, the checks.
    m_model.start();
    m_approvals.startUnlessSnapshotting(m_defaults);
    openLinks(std::exchange(m_launchLinks, {}));
    QuickLookPanel::shared();
}

void DiskSorvikApp::showAcknowledgements()
{
    if (!m_acknowledgements) {
        const auto saved = m_defaults.string(kAcknowledgementsFrameKey).value_or(std::string());
        m_acknowledgements = std::make_unique<AcknowledgementsWindow>(
            QByteArray::fromBase64(QByteArray::fromStdString(saved)), [this](const QByteArray &frame) {
                m_defaults.set(kAcknowledgementsFrameKey, frame.toBase64().toStdString());
            });
    }
    m_acknowledgements->show();
    m_acknowledgements->raise();
    m_acknowledgements->activateWindow();
}

void DiskSorvikApp::quitLikeClosing()
{
    if (m_acknowledgements)
        m_acknowledgements->close();
    if (m_window)
        m_window->close();
}

void DiskSorvikApp::quit()
{
    if (m_lifetime.quitWhenFree()) {
        quitLikeClosing();
        return;
    }
    // The window stays, with the deletion's progress, so the user sees what still runs.
    appLog().info("Quitting once the running deletion or approval ends.");
    if (m_acknowledgements)
        m_acknowledgements->close();
}

void DiskSorvikApp::openLinks(const QStringList &links)
{
    if (!links.isEmpty())
        m_lifetime.keepRunning();
    for (const QString &link : links)
        m_model.open(link.toStdString());
}

void DiskSorvikApp::reopen()
{
    m_lifetime.keepRunning();
    m_activation.activate();
    m_model.start();
    Q_EMIT m_activation.reopened();
}

} // namespace sorvik

#include "moc_DiskSorvikApp.cpp"
