#pragma once
// Names on buttons and menu items, where Qt takes "&" as the mark of a keyboard shortcut: each one is
// doubled, so a name shows its ampersands and never grabs a shortcut.

#include <QString>

namespace sorvik {

inline QString buttonText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace sorvik
