#pragma once
// The texts of the Apps page: plain-text labels (data, never markup) in a named text style, in the ink
// or the secondary ink of the window's look; and the thin rule between its parts.

#include "SorvikUI/theme/TextStyle.h"

#include <QFont>
#include <QString>

#include <string>

class QFrame;
class QLabel;
class QWidget;

namespace sorvik {

struct AppsLabels
{
    enum class Tone { primary, secondary };

    static QLabel *make(const QString &text, TextStyle style, Tone tone, QWidget *parent,
                        const QString &objectName = {});
    static QFont font(TextStyle style, QFont::Weight weight);
    // The secondary ink for any widget that draws text through its palette.
    static void secondary(QWidget *widget);
    // An app's name from the engine as the page shows it, with what would hide or move text escaped.
    static QString appName(const std::string &name);
    // A horizontal rule in the look's divider colour.
    static QFrame *divider(QWidget *parent);
};

} // namespace sorvik
