#pragma once
// Names on buttons and in menus, where Qt reads "&" as the mark of a keyboard shortcut.

#include <QString>

namespace sorvik {

// Each "&" shows as itself.
inline QString literalAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace sorvik
