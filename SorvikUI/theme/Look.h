#pragma once
// The two looks every colour has a value for. A widget is drawn in the look of its palette, so a light
// and a dark window can stand side by side.

class QPalette;
class QWidget;

namespace sorvik {

enum class Look { light, dark };

// Dark when the palette's window colour is dark; light for every other palette.
Look lookOf(const QPalette &palette);
Look lookOf(const QWidget *widget);

} // namespace sorvik
