#pragma once
// The icon of an app row of the activity views, looked up once per key for the life of the process:
// the key is the row's desktop file ("org.mozilla.firefox.desktop"); a row without one, or an app
// whose entry names no icon, gets the generic executable icon. Main thread only.

#include <QIcon>

#include <optional>
#include <string>

namespace sorvik {

class AppIconCache
{
public:
    AppIconCache() = delete;

    static QIcon icon(const std::optional<std::string> &bundlePath);
};

} // namespace sorvik
