#pragma once
// Which app the desktop opens mailto: links (or any link or file type) with, as the freedesktop
// default-applications rules say: the mimeapps.list files (the desktop's own first, then the user's, then
// the system's), their default entries before their added associations, then the applications' mime
// cache. Only an installed, visible app counts.

#include <QString>

#include <optional>

namespace sorvik::platform {

class MailApps
{
public:
    MailApps() = delete;

    struct App
    {
        QString desktopId;
        QString name; // the entry's Name, else its id
        bool operator==(const App &) const = default;
    };

    static std::optional<App> defaultApp();
    // The handler of any link scheme ("mailto", "https").
    static std::optional<App> handler(const QString &scheme);
    // The app that opens files of a type ("inode/directory" for folders), by the same rules.
    static std::optional<App> handlerOfType(const QString &mimeType);
};

} // namespace sorvik::platform
