/*
 * Carries one appearance choice to three places: the app's own settings, the look in force and the
 * monitor's settings domain. The app's own settings are the source, read afresh by current(); no
 * copy is kept here. apply() starts from a new choice and applyAtLaunch() from the stored one.
 */
#include "SorvikUI/appearance/AppAppearance.h"

#include "SorvikUI/appearance/AppLook.h"
#include "shared/settings/SharedSettingsNotices.h"

#include <QCoreApplication>

namespace sorvik {

AppAppearance::AppAppearance(SettingsStore &standard, SettingsStore *monitorDomain, NotificationCenter &center,
                             AppLook &look)
    : m_standard(standard)
    , m_monitorDomain(monitorDomain)
    , m_center(center)
    , m_look(look)
{ }

AppAppearance::Choice AppAppearance::current() const
{
    return appearancesetting::read(&m_standard);
}

void AppAppearance::apply(Choice choice)
{
    appearancesetting::write(choice, &m_standard);
    m_look.setChoice(choice);
    SharedSettingsNotices::publishAppearance(choice, m_monitorDomain, m_center);
}

void AppAppearance::applyAtLaunch()
{
    const Choice choice = current();
    m_look.setChoice(choice);
    // Written directly and not through SharedSettingsNotices as in apply(), because at launch the
    // choice has not changed.
    appearancesetting::write(choice, m_monitorDomain);
}

QString AppAppearance::title(Choice choice)
{
    switch (choice) {
    case Choice::light:
        return QCoreApplication::translate("AppAppearance", "Light");
    case Choice::dark:
        return QCoreApplication::translate("AppAppearance", "Dark");
    case Choice::automatic:
        break;
    }
    return QCoreApplication::translate("AppAppearance", "Auto");
}

} // namespace sorvik
