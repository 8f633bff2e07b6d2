/*
 * Carries a settings change between programs. Publishing writes to the store, synchronises it and
 * posts a notice, in that order; observing decodes the payload and calls back with a typed value.
 * The payload holds the new value itself, so a receiver need not read the sender's store.
 */
#include "shared/settings/SharedSettingsNotices.h"

namespace sorvik {

bool SharedSettingsNotices::publishMenuBar(const MenuBarSettings &settings, SettingsStore &store,
                                           NotificationCenter &center)
{
    // A change that was not stored is not announced: the other program would adopt and keep it.
    if (!settings.write(store))
        return false;
    store.synchronize();
    center.post(MenuBarSettings::changed, settings.userInfo());
    return true;
}

bool SharedSettingsNotices::publishAppearance(AppearanceSetting appearance, SettingsStore *store,
                                              NotificationCenter &center)
{
    // The store may be null here: write() is handed the pointer as it is and its result decides,
    // and only the synchronising below is skipped.
    if (!appearancesetting::write(appearance, store))
        return false;
    if (store)
        store->synchronize();
    center.post(appearancesetting::changed, appearancesetting::userInfo(appearance));
    return true;
}

NotificationCenter::Token SharedSettingsNotices::observeMenuBar(NotificationCenter &center,
                                                                std::function<void(const MenuBarSettings &)> onSettings)
{
    // The callback is captured by copy, because the observer is called after this function has
    // returned.
    return center.addObserver(MenuBarSettings::changed, [onSettings](const PropertyDictionary *info) {
        // fromUserInfo also takes the null payload of an unreadable notice and yields nothing, so
        // the callback is not run.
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
