// disk-sorvik-widgets: the desktop widget host. Without arguments it shows the gallery (and the widgets
// placed before); with --placed, as the login entry starts it, only the placed widgets. One host runs
// per user: a second launch shows the running host's gallery instead.

#include "Disk_Sorvik_Widgets/host/WidgetAutostart.h"
#include "Disk_Sorvik_Widgets/host/WidgetHost.h"
#include "SorvikUI/accessibility/ScrollAreaAccessible.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/controls/ReturnPressesButton.h"
#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/PortalAppearance.h"
#include "platform/QtExecutor.h"
#include "platform/X11Preference.h"
#include "platform/instance/AppOpener.h"
#include "platform/instance/AppSocket.h"
#include "platform/instance/RunningApp.h"
#include "platform/instance/SingleInstance.h"
#include "shared/core/SerialExecutor.h"
#include "shared/process/BrokenPipes.h"
#include "shared/settings/FileSettingsStore.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

using namespace sorvik;

namespace {

// Starts at 1 because argv[0] is the program itself; only an exact match counts.
bool hasArgument(int argc, char **argv, const char *argument)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    keepRunningWhenReadersGo();
    // Comes before QApplication, which settles on its platform plugin while it is constructed.
    platform::X11Preference::apply(argc, argv);
    // Read from the raw arguments, before QApplication takes out of argc and argv those it handles
    // itself.
    const bool placedOnly = hasArgument(argc, argv, WidgetAutostart::kPlacedArgument);
    QApplication app(argc, argv);
    ScrollAreaAccessible::install();
    ReturnPressesButton::install();
    const auto settingsFolder = FileSettingsStore::defaultDirectory();
    // Placements could not be remembered without a settings folder, so the program ends with an
    // error before any window appears.
    if (!settingsFolder) {
        std::fprintf(stderr, "disk-sorvik-widgets: %s\n", FileSettingsStore::kNoDefaultDirectory.data());
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("disk-sorvik-widgets"));
    QApplication::setDesktopFileName(QStringLiteral("com.qetra.DiskSorvik.Widgets"));
    // Closing the last window does not end the program; the idle signal connected below does.
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication takes ownership of the style.
    QApplication::setStyle(new sorvik::AppStyle);
    Typography::applyToApplication();

    const std::optional<std::string> folder = platform::AppSocket::folder(currentEnvironment(), ::geteuid());
    std::optional<platform::SingleInstance> instance;
    // Without a socket folder there is no claim to make: the host runs without the single-instance
    // check, and the opener below gets no socket path.
    if (folder) {
        platform::SingleInstance::Options options;
        options.name = "widgets";
        instance.emplace(*folder, options);
        if (instance->claim() == platform::SingleInstance::Claim::Running) {
            // A second start with --placed leaves without a message, so a login start does not
            // bring up the gallery of the running host.
            if (!placedOnly)
                platform::RunningApp::send(instance->socketPath(), {});
            return 0;
        }
    }

    platform::PortalAppearance desktop;
    desktop.start();
    AppLook look(desktop);

    FileSettingsStore settings(*settingsFolder, std::string(WidgetPlacements::kDomain));
    platform::AppOpener opener(platform::AppOpener::appBeside(QApplication::applicationFilePath().toStdString()),
                               folder ? std::optional(platform::AppSocket::socketPath(*folder)) : std::nullopt);
    SystemClock clock;
    QtExecutor executor;
    SerialExecutor files("sorvik-files");
    // The host keeps references to settings, clock, executor and files, and its link callback one
    // to opener. They are declared before it so that they are destroyed after it.
    WidgetHost host(
        settings, WidgetAutostart(WidgetAutostart::defaultFolder(), QApplication::applicationFilePath()),
        LiveEntrySource::program(), [&opener](const QString &url) { opener.open(url.toStdString()); }, clock, executor,
        files, look.look());
    QObject::connect(&look, &AppLook::changed, &host, [&] { host.setLook(look.look()); });
    // Idle comes when the last widget is removed with the gallery closed, or the gallery is closed
    // with no widget placed.
    QObject::connect(&host, &WidgetHost::idle, &app, &QApplication::quit);
    if (instance)
        QObject::connect(&*instance, &platform::SingleInstance::reopenRequested, &host, &WidgetHost::showGallery);

    host.restore();
    // restore() does not emit idle, so an empty start with --placed has to return here; the event
    // loop would otherwise run with nothing on the screen and nothing to end it.
    if (!placedOnly)
        host.showGallery();
    else if (host.placements().empty())
        return 0; // nothing to bring back: the login entry was stale and is gone now
    return app.exec();
}
