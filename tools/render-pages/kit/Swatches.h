#pragma once
// Boards that lay out the kit's colours, symbols, agent logos and file icons with their names, for a
// reviewer to check them against what they should be.

#include <QString>

class QWidget;

namespace sorvik::render {

QWidget *chartPaletteSwatches();
QWidget *themeSwatches();
QWidget *symbolSwatches();
QWidget *agentLogoSwatches();
// desktopEntry: a fixture entry without an icon, to show the generic app icon.
QWidget *fileIconSwatches(const QString &desktopEntry);

} // namespace sorvik::render
