#include "Disk_Sorvik/program/AppMain.h"

#include "Disk_Sorvik/app/BuildInfo.h"
#include "Disk_Sorvik/app/QuitOnSignals.h"
#include "Disk_Sorvik/program/AppLog.h"
#include "Disk_Sorvik/program/DiskSorvikApp.h"
#include "Disk_Sorvik/program/TerminalAnswer.h"
#include "SorvikUI/accessibility/ScrollAreaAccessible.h"
#include "SorvikUI/accessibility/WindowAccessible.h"
#include "SorvikUI/controls/ReturnPressesButton.h"
#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/instance/AppOpener.h"
#include "platform/instance/AppSocket.h"
#include "platform/instance/RunningApp.h"
#include "platform/instance/SingleInstance.h"
#include "shared/core/Environment.h"
#include "shared/core/Log.h"
#include "shared/process/BrokenPipes.h"
#include "shared/settings/FileSettingsStore.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace sorvik {
namespace {

// Qt's own messages go where ours go.
void routeQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const Log qt("com.qetra.DiskSorvik", "qt");
    const bool serious = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    qt.write(serious ? LogLevel::Error : LogLevel::Debug, message.toStdString());
}

// The links the desktop passed (the entry's %u); options are Qt's or not ours.
QStringList launchLinks(const QStringList &arguments)
{
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            links << arguments[i];
    return links;
}

// "--replacing=<pid>": this launch replaces the instance with that process id (a relaunch).
std::optional<pid_t> replacedInstance(const QStringList &arguments)
{
    static const QString option = QStringLiteral("--replacing=");
    for (const QString &argument : arguments) {
        if (!argument.startsWith(option))
            continue;
        bool number = false;
        const qlonglong pid = argument.mid(option.size()).toLongLong(&number);
        if (number && pid > 1 && pid != ::getpid())
            return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

// A later launch's exit status once it handed its links to the running app: 0 when the app took them.
int handedOver(platform::RunningApp::Delivery delivery)
{
    if (delivery == platform::RunningApp::Delivery::Delivered)
        return 0;
    appLog().error("Disk Sorvik is already running but did not take the request.");
    return 1;
}

// A launch with nothing but links (or nothing: show the window again) while the app runs hands them
// over before it touches the window system: the display connection, the platform plugin and the fonts
// would cost a link most of its way to the running app. Options, Qt's among them, take the full road,
// and so does a launch that finds no app listening. 0 once the running app took the links.
std::optional<int> handOverEarly(int argc, char **argv)
{
    QStringList links;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return std::nullopt;
        links << QString::fromLocal8Bit(argv[i]);
    }
    const auto folder = platform::AppSocket::folder(currentEnvironment(), ::geteuid());
    if (!folder)
        return std::nullopt;
    const auto delivery = platform::RunningApp::sendIfListening(platform::AppSocket::socketPath(*folder), links);
    if (delivery == platform::RunningApp::Delivery::NotRunning)
        return std::nullopt;
    return handedOver(delivery);
}

} // namespace

int appMain(int &argc, char **argv)
{
    if (const auto status = answerOnTerminal({ argv + std::min(argc, 1), argv + argc }, std::cout))
        return *status;
    keepRunningWhenReadersGo();
    if (const auto status = handOverEarly(argc, argv))
        return *status;
    qInstallMessageHandler(routeQtMessages);
    QApplication::setApplicationName(QStringLiteral("disk-sorvik"));
    QApplication::setApplicationVersion(
        QString::fromUtf8(BuildInfo::version.data(), qsizetype(BuildInfo::version.size())));
    QApplication::setDesktopFileName(QStringLiteral("com.qetra.DiskSorvik"));
    QApplication application(argc, argv);
    ScrollAreaAccessible::install();
    WindowAccessible::install();
    ReturnPressesButton::install();
    const auto settingsFolder = FileSettingsStore::defaultDirectory();
    if (!settingsFolder) {
        appLog().error(FileSettingsStore::kNoDefaultDirectory);
        return 1;
    }
    const QStringList links = launchLinks(QApplication::arguments());

    std::unique_ptr<platform::SingleInstance> instance;
    if (const auto folder = platform::AppSocket::folder(currentEnvironment(), ::geteuid())) {
        instance = std::make_unique<platform::SingleInstance>(*folder);
        // A relaunch waits for the instance it replaces to be gone before it takes the lock.
        switch (instance->claim(replacedInstance(QApplication::arguments()))) {
        case platform::SingleInstance::Claim::First:
            break;
        case platform::SingleInstance::Claim::Running:
            return handedOver(platform::RunningApp::send(instance->socketPath(), links));
        case platform::SingleInstance::Claim::Unavailable:
            instance.reset();
            break;
        }
    } else {
        appLog().error("No private folder for the app socket; later launches will open a second window.");
    }

    QApplication::setStyle(new AppStyle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sorvik/app/com.qetra.DiskSorvik.svg")));
    Typography::applyToApplication();
    QuitOnSignals quitOnSignals;
    DiskSorvikApp app(*settingsFolder);
    if (instance) {
        QObject::connect(instance.get(), &platform::SingleInstance::linksReceived, &app, &DiskSorvikApp::openLinks);
        QObject::connect(instance.get(), &platform::SingleInstance::reopenRequested, &app, &DiskSorvikApp::reopen);
    }
    // The monitor's launch for fresh widget figures: no window unless the user opens it.
    if (QApplication::arguments().contains(QLatin1String(platform::AppOpener::kBackgroundOption)))
        app.launchInBackground(links);
    else
        app.launch(links);
    return QApplication::exec();
}

} // namespace sorvik
