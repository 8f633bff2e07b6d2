#pragma once
// The texts of the Disk activity page: plain-text labels in a given font, the theme's strong and muted
// inks and the red of a drive that needs attention. Labels are recoloured on every refresh, so a change
// of look reaches them.

#include "SorvikUI/theme/Look.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace sorvik {

struct ActivityInk
{
    static QColor strong(Look look);
    static QColor muted(Look look);
    static QColor alarm(Look look);
    // A label that shows its text as plain text, never as markup.
    static QLabel *label(const QFont &font, QWidget *parent, const QString &objectName = {});
    // Sets the colour a label or any plain widget draws its text in, in every state.
    static void paint(QWidget *widget, const QColor &color);
};

} // namespace sorvik
