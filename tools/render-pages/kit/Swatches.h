#pragma once
// Boards that lay out the kit's colours, symbols, agent logos, tick boxes and file icons with their names,
// for a reviewer to check them against what they should be.

#include <QString>

class QWidget;

namespace sorvik::render {

QWidget *chartPaletteSwatches();
QWidget *themeSwatches();
QWidget *symbolSwatches();
QWidget *agentLogoSwatches();
// Tick boxes in a list's cells: empty and ticked, with and without the keyboard, on the canvas, a card and
// a selected row.
QWidget *tickBoxSwatches();
// desktopEntry: a fixture entry without an icon, to show the generic app icon.
QWidget *fileIconSwatches(const QString &desktopEntry);

} // namespace sorvik::render
