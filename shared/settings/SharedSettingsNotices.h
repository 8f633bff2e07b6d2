#pragma once
// How a change of the shared settings travels between the app and the monitor: the writer stores
// the new value, synchronises the domain so the file is complete on disk, then posts the notice; the
// receiver reads the payload, ignores a malformed one, and adopts what differs.

#include "shared/settings/AppearanceSetting.h"
#include "shared/settings/MenuBarSettings.h"
#include "shared/settings/NotificationCenter.h"
#include "shared/settings/SettingsStore.h"

#include <functional>

namespace sorvik {

class SharedSettingsNotices
{
public:
    SharedSettingsNotices() = delete;

    // False, and nothing posted, when the store could not keep the change.
    static bool publishMenuBar(const MenuBarSettings &settings, SettingsStore &store, NotificationCenter &center);
    static bool publishAppearance(AppearanceSetting appearance, SettingsStore *store, NotificationCenter &center);

    // Calls onSettings with every well-formed menu-bar notice.
    static NotificationCenter::Token observeMenuBar(NotificationCenter &center,
                                                    std::function<void(const MenuBarSettings &)> onSettings);
    static NotificationCenter::Token observeAppearance(NotificationCenter &center,
                                                       std::function<void(AppearanceSetting)> onAppearance);
};

} // namespace sorvik
