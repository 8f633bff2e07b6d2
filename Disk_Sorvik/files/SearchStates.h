#pragma once
// The Search page's whole-area states besides the search itself: a centred message with its buttons, the
// engine stopped, a scan failed before any report, and the spinning indicator the page and its field show
// while they wait. The running scan's views are the file pages' shared ones.

#include "SorvikUI/theme/TextStyle.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class QLabel;

namespace sorvik {

class EngineStore;
class ScanStore;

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

// "Disk Sorvik stopped working in the background." with the engine's sentence and "Restart".
QWidget *engineStoppedView(EngineStore &engine, const QString &message, QWidget *parent = nullptr);
// "The Scan Failed" with the scan's sentence and "Try Again".
QWidget *scanFailedView(ScanStore &scan, const QString &message, QWidget *parent = nullptr);

// Twelve spokes turning while shown: 16 px (small) or 32 px.
QWidget *spinner(bool large, QWidget *parent = nullptr);

} // namespace search
} // namespace sorvik
