/*
 * A container that paints the card's background itself and gives its children a padded column to
 * sit in.
 */
#include "SorvikUI/theme/CardFrame.h"

#include "SorvikUI/theme/CardStyle.h"
#include "SorvikUI/theme/LookOptions.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {

CardFrame::CardFrame(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(CardStyle::kPadding, CardStyle::kPadding, CardStyle::kPadding, CardStyle::kPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Look and contrast are read on each paint, so a repaint is enough to pick up a change.
    CardStyle::paint(painter, QRectF(rect()), lookOf(this), LookOptions::increasedContrast());
}

} // namespace sorvik

#include "moc_CardFrame.cpp"
