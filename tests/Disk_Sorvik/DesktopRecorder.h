#pragma once
// The desktop as views see it, played by a test: every call is recorded, and the answers (whether a link
// opened, which mail app there is, whether a relaunch started) are the test's to choose.

#include "Disk_Sorvik/app/DesktopActions.h"

#include <QStringList>
#include <QUrl>

namespace sorvik::test {

struct DesktopRecorder
{
    DesktopActions actions()
    {
        DesktopActions a;
        a.openUrl = [this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return opens;
        };
        a.mailApp = [this] {
            return mailApp;
        };
        a.openAccessSettings = [this] {
            return record("access settings");
        };
        a.openStartupApplications = [this] {
            return record("startup applications");
        };
        a.showWidgets = [this] {
            return record("widgets");
        };
        a.relaunch = [this] {
            return record("relaunch") && relaunches;
        };
        return a;
    }

    bool record(const QString &call)
    {
        calls << call;
        return true;
    }

    QStringList opened;
    QStringList calls;
    bool opens = true;
    bool relaunches = true;
    std::optional<platform::MailApps::App> mailApp = platform::MailApps::App { "thunderbird", "Thunderbird" };
};

} // namespace sorvik::test
