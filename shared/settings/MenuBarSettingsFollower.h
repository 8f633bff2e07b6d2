#pragma once
// The monitor's side of the menu-bar settings: adopts a received value only when it differs from the
// current one, writes it to the monitor's own settings and tells its status item.
#include "shared/settings/MenuBarSettings.h"
#include "shared/settings/NotificationCenter.h"
#include "shared/settings/SettingsStore.h"

#include <functional>

namespace sorvik {

class MenuBarSettingsFollower
{
public:
    MenuBarSettingsFollower(SettingsStore &store, NotificationCenter &center,
                            std::function<void(const MenuBarSettings &)> onChange);
    ~MenuBarSettingsFollower();
    MenuBarSettingsFollower(const MenuBarSettingsFollower &) = delete;
    MenuBarSettingsFollower &operator=(const MenuBarSettingsFollower &) = delete;

    const MenuBarSettings &current() const { return m_current; }

private:
    void receive(const MenuBarSettings &settings);

    SettingsStore &m_store;
    NotificationCenter &m_center;
    std::function<void(const MenuBarSettings &)> m_onChange;
    MenuBarSettings m_current;
    NotificationCenter::Token m_token = 0;
};

} // namespace sorvik
