#include "SorvikUI/theme/LookOptions.h"

#include <QCoreApplication>
#include <QVariant>

namespace sorvik {
namespace {

// Kept on the application object, so every window and library of the program reads the same answer.
constexpr char kContrastProperty[] = "sorvikIncreasedContrast";
constexpr char kMotionProperty[] = "sorvikReduceMotion";

} // namespace

bool LookOptions::increasedContrast()
{
    return qApp && qApp->property(kContrastProperty).toBool();
}

bool LookOptions::reduceMotion()
{
    return qApp && qApp->property(kMotionProperty).toBool();
}

void LookOptions::setIncreasedContrast(bool on)
{
    if (qApp)
        qApp->setProperty(kContrastProperty, on);
}

void LookOptions::setReduceMotion(bool on)
{
    if (qApp)
        qApp->setProperty(kMotionProperty, on);
}

} // namespace sorvik
