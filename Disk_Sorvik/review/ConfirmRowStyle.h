#pragma once
// The measures, type and colours the approval panel's list rows share, and the two ways they set a
// text: one line cut to fit, or wrapped onto as many lines as it needs.

#include "SorvikUI/theme/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace sorvik {

struct ConfirmRowStyle
{
    ConfirmRowStyle() = delete;

    // The list's margin left and right.
    static constexpr int kSide = 20;
    // Space between the pieces of a row, and the least space before a row's size.
    static constexpr int kSpacing = 8;
    static constexpr int kBeforeSize = 12;
    static constexpr int kSizeWidth = 80;
    static constexpr int kLineSpacing = 2;
    // Margin above and below a row of an item, a task or a staying item.
    static constexpr int kRowMargin = 6;

    static QFont font(TextStyle style);
    static int lineHeight(TextStyle style);
    // Height of text wrapped into width; 0 for an empty text.
    static int wrappedHeight(TextStyle style, const QString &text, int width);

    static QColor primary(const QWidget *widget);
    static QColor secondary(const QWidget *widget);

    // One line at top, cut with an ellipsis where mode says; returns the line's height.
    static int drawLine(QPainter &painter, const QRect &area, TextStyle style, const QColor &color, const QString &text,
                        Qt::TextElideMode mode = Qt::ElideRight, Qt::Alignment alignment = Qt::AlignLeft);
    // Wrapped lines at top; returns their height.
    static int drawWrapped(QPainter &painter, const QRect &area, TextStyle style, const QColor &color,
                           const QString &text);
};

} // namespace sorvik
