#pragma once
// A label in one of the named text styles, in the primary or secondary ink of the look it is drawn in
// (a palette role, so a change of look recolours it). Wrapping labels grow in height instead of cutting
// their text.

#include "SorvikUI/theme/TextStyle.h"

#include <QLabel>

namespace sorvik {

class TextLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Tone { primary, secondary };

    TextLabel(const QString &text, TextStyle style, Tone tone = Tone::primary, QWidget *parent = nullptr);

    // Wraps onto as many lines as the text needs.
    TextLabel *wrapping();
    // Lets the user select and copy the text.
    TextLabel *selectable();
    TextLabel *semibold();
};

} // namespace sorvik
