#pragma once
// The panel's text in the kit's family at a pixel size and weight: its views name sizes the way the
// panel's layout gives them (11 px headings, 12 px rows, 24 px headline figures), not by text style.

#include <QFont>

namespace sorvik {

QFont panelFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace sorvik
