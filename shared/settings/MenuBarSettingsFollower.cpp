/*
 * Keeps one copy of the menu-bar settings in step with incoming notices, from the subscription
 * made in the constructor to its removal in the destructor.
 */
#include "shared/settings/MenuBarSettingsFollower.h"

#include "shared/settings/SharedSettingsNotices.h"

namespace sorvik {

MenuBarSettingsFollower::MenuBarSettingsFollower(SettingsStore &store, NotificationCenter &center,
                                                 std::function<void(const MenuBarSettings &)> onChange)
    : m_store(store)
    , m_center(center)
    , m_onChange(std::move(onChange))
    , m_current(MenuBarSettings::read(store))
{
    // Subscribed last, once m_current holds the stored settings that receive() compares against.
    m_token = SharedSettingsNotices::observeMenuBar(center, [this](const MenuBarSettings &s) { receive(s); });
}

MenuBarSettingsFollower::~MenuBarSettingsFollower()
{
    // The observer captured this, so it must not outlive the object.
    m_center.removeObserver(m_token);
}

void MenuBarSettingsFollower::receive(const MenuBarSettings &settings)
{
    if (settings == m_current)
        return;
    m_current = settings;
    m_current.write(m_store);
    if (m_onChange)
        m_onChange(m_current);
}

} // namespace sorvik
