#pragma once
// How the monitor and the widget host open one of the app's links: hand it to the running app over
// its socket, or, when none listens, start the app with the link as its argument (a launch that finds
// an app starting up passes the link on by itself). Works off the calling thread, so a window never
// waits for the app.

#include <QString>

#include <string>

namespace sorvik::platform {

class AppLinkOpener
{
public:
    AppLinkOpener(std::string socketPath, QString appExecutable);

    // The app beside a program in libexec/disk-sorvik/ (<dir>/../../bin/disk-sorvik, the same in the
    // build tree and an installed prefix), else the system's /usr/bin/disk-sorvik.
    static QString appExecutable(const QString &programDirectory);

    void open(const QString &url) const;

    // The same, on the calling thread; true when the app took the link or was started with it.
    static bool openNow(const std::string &socketPath, const QString &appExecutable, const QString &url);

private:
    std::string m_socketPath;
    QString m_appExecutable;
};

} // namespace sorvik::platform
