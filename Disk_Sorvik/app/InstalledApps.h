#pragma once
// Names the app a per-app folder belongs to: a cache or data folder named after an app's desktop id
// (org.gnome.Maps, com.example.Editor) gets that app's name and icon. Every answer, "no such app"
// included, is kept for the life of the process. Main thread only.

#include <QString>

#include <optional>

namespace sorvik {

class InstalledApps
{
public:
    InstalledApps() = delete;

    struct App
    {
        QString name;
        // A theme icon's name or an icon file's path, as the desktop entry gives it (Icons::fromIconName).
        QString iconName;
    };

    static std::optional<App> lookUp(const QString &desktopId);
    // lookUp through the process-wide cache.
    static std::optional<App> cached(const QString &desktopId);
};

} // namespace sorvik
