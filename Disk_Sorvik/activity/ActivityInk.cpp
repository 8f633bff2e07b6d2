/*
 * Maps the page's text roles to theme colours for a given look and applies a colour through the
 * widget's palette.
 */
#include "Disk_Sorvik/activity/ActivityInk.h"

#include "SorvikUI/theme/Theme.h"

#include <QLabel>
#include <QWidget>

namespace sorvik {

QColor ActivityInk::strong(Look look)
{
    return Theme::ink.resolve(look);
}

QColor ActivityInk::muted(Look look)
{
    return Theme::inkSecondary.resolve(look);
}

QColor ActivityInk::alarm(Look look)
{
    return Theme::chipText(ChipTone::bad).resolve(look);
}

QLabel *ActivityInk::label(const QFont &font, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void ActivityInk::paint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Setting a palette sends the widget a PaletteChange event and repaints it, so a refresh with
    // an unchanged colour stops here.
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace sorvik
