// Usage: sorvik_instance_peer FOLDER [--hold-ms N] [URL...]
// Starts the way the app does: claims the single instance in FOLDER. When another instance runs, hands
// it the URLs and exits 0 once they were taken (1 otherwise). As the first instance it prints "first",
// then "link <url>" for each link it is handed, and exits 3 after N milliseconds (at once without
// --hold-ms): a stand-in for the running app.

#include "platform/instance/RunningApp.h"
#include "platform/instance/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

using namespace sorvik::platform;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 64;
    const std::string folder = args.takeFirst().toStdString();
    int holdMs = 0;
    if (args.size() >= 2 && args.front() == "--hold-ms") {
        holdMs = args.at(1).toInt();
        args = args.mid(2);
    }

    SingleInstance instance(folder);
    switch (instance.claim()) {
    case SingleInstance::Claim::Running:
        return RunningApp::send(instance.socketPath(), args) == RunningApp::Delivery::Delivered ? 0 : 1;
    case SingleInstance::Claim::Unavailable:
        return 2;
    case SingleInstance::Claim::First:
        break;
    }
    std::printf("first\n");
    std::fflush(stdout);
    QObject::connect(&instance, &SingleInstance::linksReceived, [](const QStringList &urls) {
        for (const QString &url : urls)
            std::printf("link %s\n", url.toUtf8().constData());
        std::fflush(stdout);
    });
    QTimer::singleShot(holdMs, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
