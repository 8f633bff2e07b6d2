#pragma once
// The user's appearance choice (Auto, Light, Dark): kept in the app's own settings, put in force for
// the whole app, and handed to the monitor through its settings domain and a notice, so its panel
// looks the same.

#include "shared/settings/AppearanceSetting.h"

#include <QString>

namespace sorvik {

class AppLook;
class NotificationCenter;
class SettingsStore;

class AppAppearance
{
public:
    // The choices share their cases and stored texts with the shared setting.
    using Choice = AppearanceSetting;

    // monitorDomain may be absent (it could not be opened): the monitor's copy is then not written.
    AppAppearance(SettingsStore &standard, SettingsStore *monitorDomain, NotificationCenter &center, AppLook &look);

    // "light" and "dark" as stored; nothing, or any other text ("Dark" too), is automatic.
    Choice current() const;
    // The user picked a tile: store it, put it in force, copy it to the monitor, announce it.
    void apply(Choice choice);
    // At start: put the stored choice in force and refresh the monitor's copy, announcing nothing.
    void applyAtLaunch();

    // "Auto", "Light", "Dark": the tile's title and accessible name.
    static QString title(Choice choice);

private:
    SettingsStore &m_standard;
    SettingsStore *m_monitorDomain;
    NotificationCenter &m_center;
    AppLook &m_look;
};

} // namespace sorvik
