/*
 * Stores what the desktop asks for and signals changes; a setter stores the new value before
 * emitting, because changed() carries no value and a directly connected slot reads it back from
 * the object.
 */
#include "platform/DesktopAppearance.h"

namespace sorvik::platform {

DesktopAppearance::DesktopAppearance(QObject *parent)
    : QObject(parent)
{ }

void DesktopAppearance::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT changed();
}

void DesktopAppearance::setHighContrast(bool high)
{
    if (high == m_highContrast)
        return;
    m_highContrast = high;
    Q_EMIT changed();
}

void DesktopAppearance::setReducedMotion(bool reduced)
{
    if (reduced == m_reducedMotion)
        return;
    m_reducedMotion = reduced;
    Q_EMIT changed();
}

} // namespace sorvik::platform

#include "moc_DesktopAppearance.cpp"
