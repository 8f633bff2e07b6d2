// Usage: sorvik_notice_receiver SETTINGS_DIR NOTICES
// Follows MenuBarChanged notices on the session bus into SETTINGS_DIR's monitor domain. Prints "ready"
// once it listens, "adopted hidden=H content=C" for every change it adopts, and exits after NOTICES
// notices (or with status 2 after ten seconds).

#include "platform/DBusNotificationCenter.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/MenuBarSettingsFollower.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

using namespace sorvik;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    const int expected = std::stoi(argv[2]);

    FileSettingsStore store(argv[1], std::string(MenuBarSettings::domain));
    platform::DBusNotificationCenter center;
    MenuBarSettingsFollower follower(store, center, [](const MenuBarSettings &settings) {
        std::printf("adopted hidden=%d content=%s\n", settings.isShown ? 0 : 1,
                    std::string(menubarcontent::rawValue(settings.content)).c_str());
        std::fflush(stdout);
    });
    int seen = 0;
    center.addObserver(MenuBarSettings::changed, [&](const PropertyDictionary *) {
        if (++seen == expected)
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(10'000, &app, [] { QCoreApplication::exit(2); });

    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
