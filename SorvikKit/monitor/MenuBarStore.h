#pragma once
// The app's side of the settings the monitor's status item follows (shown or not, and what it shows).
// They live in the monitor's settings domain; every change made here is stored there and announced to
// the monitor at once, and changes announced by the monitor are taken over without echoing them back.
// Main thread only: the notice centre calls its observers there.

#include "shared/settings/MenuBarSettings.h"
#include "shared/settings/NotificationCenter.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

namespace sorvik {

class MenuBarStore : public QObject
{
    Q_OBJECT
public:
    // defaults: the monitor's domain, none when it could not be opened (changes are then only announced).
    MenuBarStore(SettingsStore *defaults, NotificationCenter &center, QObject *parent = nullptr);
    ~MenuBarStore() override;

    const MenuBarSettings &settings() const { return m_settings; }

    void setShown(bool shown);
    void setContent(MenuBarContent content);
    // Publishes, stores and announces new settings; nothing when they equal the current ones.
    void update(const MenuBarSettings &settings);
    // Takes over what the monitor wrote in its own process; stores and announces nothing.
    void reload();

signals:
    void settingsChanged();

private:
    void publish(const MenuBarSettings &settings);

    SettingsStore *m_defaults;
    NotificationCenter &m_center;
    MenuBarSettings m_settings;
    NotificationCenter::Token m_observer = 0;
};

} // namespace sorvik
