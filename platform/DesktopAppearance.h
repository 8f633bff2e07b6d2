#pragma once
// What the desktop asks of our looks: its colour scheme and whether it wants more contrast. This base
// keeps the values and announces changes; PortalAppearance fills it from the desktop portal, and tests
// and previews set it by hand.

#include <QObject>

namespace sorvik::platform {

// The portal's numbers: 0 no preference, 1 prefers dark, 2 prefers light.
enum class ColorScheme { noPreference = 0, dark = 1, light = 2 };

class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject *parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    bool highContrast() const { return m_highContrast; }

    // Each announces a change only when the value differs.
    void setColorScheme(ColorScheme scheme);
    void setHighContrast(bool high);

Q_SIGNALS:
    void changed();

private:
    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_highContrast = false;
};

} // namespace sorvik::platform
