#pragma once
// The Search page's own pieces of its whole-area states: its labels, the shared message view with its
// title and text, and the spinning indicator the page and its field show while they wait. The engine's
// and the scan's states are the views every page shares.

#include "SorvikUI/theme/TextStyle.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class QLabel;

namespace sorvik {

namespace search {

// Plain text (never markup) in a named style, in the ink or the secondary ink of the look in force.
QLabel *textLabel(const QString &text, TextStyle style, bool secondary, QWidget *parent = nullptr);
// The ink or the secondary ink of the widget's look, kept when the look changes.
void useTone(QWidget *widget, bool secondary);

// Title (title-2, semibold), message (secondary, centred lines) and the buttons below, centred.
QWidget *messageView(const QString &title, const QString &message, std::initializer_list<QWidget *> actions,
                     QWidget *parent = nullptr);
// The title label and message label of a messageView.
QLabel *messageTitle(QWidget *message);
QLabel *messageText(QWidget *message);

// The kit's spinner, 16 px (small) or 32 px.
QWidget *spinner(bool large, QWidget *parent = nullptr);

} // namespace search
} // namespace sorvik
