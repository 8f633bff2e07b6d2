/*
 * Shows one line of text cut in the middle to the label's current width, cutting again from the
 * kept full text on each resize, with that full text as tooltip and accessible name.
 */
#include "Disk_Sorvik/devdata/ElidedLabel.h"

#include <QResizeEvent>

namespace sorvik {

ElidedLabel::ElidedLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent)
    : ThemedLabel(text, style, color, parent)
{
    // Ignored makes the layout disregard the width hint, so a long text can't push its row wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, ThemedLabel::minimumSizeHint().height() };
}

QSize ElidedLabel::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(m_full) + 2, ThemedLabel::sizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    ThemedLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    showText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
}

} // namespace sorvik
