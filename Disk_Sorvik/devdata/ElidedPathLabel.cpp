/*
 * Keeps a full text and shows as much of it as the current width allows, leaving out the middle,
 * and works the cut out again whenever the text or the size changes.
 */
#include "Disk_Sorvik/devdata/ElidedPathLabel.h"

#include <QResizeEvent>

namespace sorvik {

ElidedPathLabel::ElidedPathLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent)
    : ThemedLabel(text, style, color, parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedPathLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedPathLabel::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, ThemedLabel::minimumSizeHint().height() };
}

QSize ElidedPathLabel::sizeHint() const
{
    // Measures the full text, not the shortened one on screen; otherwise a label once cut would
    // never ask for its width back.
    return { fontMetrics().horizontalAdvance(m_full) + 2, ThemedLabel::sizeHint().height() };
}

void ElidedPathLabel::resizeEvent(QResizeEvent *event)
{
    ThemedLabel::resizeEvent(event);
    elide();
}

void ElidedPathLabel::elide()
{
    showText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
}

} // namespace sorvik

#include "moc_ElidedPathLabel.cpp"
