#pragma once
// The look in force for the whole app: the user's fixed choice, or the desktop's colour scheme while
// the choice is automatic (light when the desktop has no preference). A change installs the theme's
// palette on the application, which repaints every window at once, and records the desktop's contrast
// and motion wishes in LookOptions.

#include "SorvikUI/theme/Look.h"
#include "shared/settings/AppearanceSetting.h"

#include <QObject>

#include <optional>

namespace sorvik::platform {
class DesktopAppearance;
}

namespace sorvik {

class AppLook : public QObject
{
    Q_OBJECT
public:
    explicit AppLook(platform::DesktopAppearance &desktop, QObject *parent = nullptr);

    // Automatic follows the desktop; light and dark hold whatever the desktop says.
    void setChoice(AppearanceSetting choice);
    AppearanceSetting choice() const { return m_choice; }
    Look look() const { return m_look; }

    // The look a choice fixes; none for automatic.
    static std::optional<Look> fixedBy(AppearanceSetting choice);

Q_SIGNALS:
    void changed();

private:
    void update();

    platform::DesktopAppearance &m_desktop;
    AppearanceSetting m_choice = AppearanceSetting::automatic;
    Look m_look = Look::light;
    bool m_installed = false;
};

} // namespace sorvik
