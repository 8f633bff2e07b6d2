/*
 * Keeps one copy of the settings in memory and routes each change of it through publish, which
 * emits the signal only for a real difference. Local edits go through update, which then stores
 * and announces them; values from the notice centre or from reload stop at publish. The notice
 * centre must outlive the store, since the destructor still calls it.
 */
#include "SorvikKit/monitor/MenuBarStore.h"

#include "shared/settings/SharedSettingsNotices.h"

#include <QPointer>

namespace sorvik {

MenuBarStore::MenuBarStore(SettingsStore *defaults, NotificationCenter &center, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_center(center)
    , m_settings(defaults ? MenuBarSettings::read(*defaults) : MenuBarSettings {})
{
    // An announced value is taken as it is: comparing or storing it again could echo it back.
    QPointer<MenuBarStore> self(this);
    m_observer = SharedSettingsNotices::observeMenuBar(m_center, [self](const MenuBarSettings &settings) {
        if (self)
            self->publish(settings);
    });
}

MenuBarStore::~MenuBarStore()
{
    m_center.removeObserver(m_observer);
}

void MenuBarStore::setShown(bool shown)
{
    MenuBarSettings changed = m_settings;
    changed.isShown = shown;
    update(changed);
}

void MenuBarStore::setContent(MenuBarContent content)
{
    MenuBarSettings changed = m_settings;
    changed.content = content;
    update(changed);
}

void MenuBarStore::update(const MenuBarSettings &settings)
{
    if (settings == m_settings)
        return;
    // Publishing comes first, so if our own announcement reaches the observer, it finds equal
    // settings and ends in publish.
    publish(settings);
    if (m_defaults)
        SharedSettingsNotices::publishMenuBar(settings, *m_defaults, m_center);
    else
        m_center.post(MenuBarSettings::changed, settings.userInfo());
}

void MenuBarStore::reload()
{
    if (!m_defaults)
        return;
    // Synchronized before reading, because the values may have been written by another process.
    m_defaults->synchronize();
    const MenuBarSettings stored = MenuBarSettings::read(*m_defaults);
    if (stored != m_settings)
        publish(stored);
}

void MenuBarStore::publish(const MenuBarSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

} // namespace sorvik

#include "moc_MenuBarStore.cpp"
