/*
 * Makes the text pieces the Apps page shares, so each label takes its font from Typography and its
 * colour from the palette rather than from fixed values.
 */
#include "Disk_Sorvik/apps/AppsLabels.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/PathText.h"

#include <QFrame>
#include <QLabel>

namespace sorvik {

QLabel *AppsLabels::make(const QString &text, TextStyle style, Tone tone, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and an app name that looks like HTML would be drawn
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::font(style));
    label->setObjectName(objectName);
    if (tone == Tone::secondary)
        secondary(label);
    return label;
}

QFont AppsLabels::font(TextStyle style, QFont::Weight weight)
{
    // Starts from the style's own font, so only the weight differs and size and family stay the
    // style's.
    QFont font = Typography::font(style);
    font.setWeight(weight);
    return font;
}

QString AppsLabels::appName(const std::string &name)
{
    return qtText(PathText::shown(name));
}

void AppsLabels::secondary(QWidget *widget)
{
    // The palette's placeholder colour is the theme's secondary ink in either look.
    widget->setForegroundRole(QPalette::PlaceholderText);
}

QFrame *AppsLabels::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace sorvik
