#include "shared/settings/SharedSettingsNotices.h"

namespace sorvik {

void SharedSettingsNotices::publishMenuBar(const MenuBarSettings &settings, SettingsStore &store,
                                           NotificationCenter &center)
{
    settings.write(store);
    store.synchronize();
    center.post(MenuBarSettings::changed, settings.userInfo());
}

void SharedSettingsNotices::publishAppearance(AppearanceSetting appearance, SettingsStore *store,
                                              NotificationCenter &center)
{
    appearancesetting::write(appearance, store);
    if (store)
        store->synchronize();
    center.post(appearancesetting::changed, appearancesetting::userInfo(appearance));
}

NotificationCenter::Token SharedSettingsNotices::observeMenuBar(NotificationCenter &center,
                                                                std::function<void(const MenuBarSettings &)> onSettings)
{
    return center.addObserver(MenuBarSettings::changed, [onSettings](const PropertyDictionary *info) {
        if (auto settings = MenuBarSettings::fromUserInfo(info))
            onSettings(*settings);
    });
}

NotificationCenter::Token SharedSettingsNotices::observeAppearance(NotificationCenter &center,
                                                                   std::function<void(AppearanceSetting)> onAppearance)
{
    return center.addObserver(appearancesetting::changed, [onAppearance](const PropertyDictionary *info) {
        if (auto appearance = appearancesetting::fromUserInfo(info))
            onAppearance(*appearance);
    });
}

} // namespace sorvik
