/*
 * Keeps the whole text in the label and cuts it only for painting, to the width the layout gave.
 */
#include "SorvikUI/controls/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace sorvik {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored keeps the text's own width out of the layout's sums, so a long path does not push
    // its neighbours aside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Drawn here because QLabel would paint the uncut text; alignment and the disabled look are
    // passed on.
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace sorvik

#include "moc_ElidedLabel.cpp"
