/*
 * Boils the user's choice and the desktop's settings down to one look and puts it in force. The
 * constructor only connects; setChoice() and the desktop's signal both lead to update(), which
 * installs the palette and emits changed() when the look or contrast differs from the last one.
 */
#include "SorvikUI/appearance/AppLook.h"

#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/DesktopAppearance.h"

#include <QApplication>
#include <QWidget>

namespace sorvik {
namespace {

Look lookFor(AppearanceSetting choice, platform::ColorScheme scheme)
{
    if (const auto fixed = AppLook::fixedBy(choice))
        return *fixed;
    return scheme == platform::ColorScheme::dark ? Look::dark : Look::light;
}

} // namespace

AppLook::AppLook(platform::DesktopAppearance &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    connect(&desktop, &platform::DesktopAppearance::changed, this, &AppLook::update);
}

void AppLook::setChoice(AppearanceSetting choice)
{
    m_choice = choice;
    update();
}

std::optional<Look> AppLook::fixedBy(AppearanceSetting choice)
{
    switch (choice) {
    case AppearanceSetting::light:
        return Look::light;
    case AppearanceSetting::dark:
        return Look::dark;
    case AppearanceSetting::automatic:
        break;
    }
    return std::nullopt;
}

void AppLook::update()
{
    // Recorded ahead of the early return, so a change of the motion wish alone is kept although
    // changed() is not emitted for it.
    LookOptions::setReduceMotion(m_desktop.reducedMotion());
    const Look look = lookFor(m_choice, m_desktop.colorScheme());
    const bool contrast = m_desktop.highContrast();
    const bool contrastChanged = contrast != LookOptions::increasedContrast();
    // m_look starts as light, so without m_installed a first result of light would count as
    // unchanged and no palette would be installed.
    if (m_installed && look == m_look && !contrastChanged)
        return;
    m_installed = true;
    m_look = look;
    LookOptions::setIncreasedContrast(contrast);
    QApplication::setPalette(Theme::palette(look));
    // The look may be the same when only the contrast changed, so the widgets are told to repaint
    // explicitly.
    if (contrastChanged)
        for (QWidget *widget : QApplication::allWidgets())
            widget->update();
    Q_EMIT changed();
}

} // namespace sorvik

#include "moc_AppLook.cpp"
