/*
 * Paints a card behind whatever is placed in its vertical layout, whose margins keep the content
 * inside the card by the style's padding. The look and the contrast setting are read at each
 * paint, so a repaint is enough to follow a change.
 */
#include "Disk_Sorvik/kit/theme/CardFrame.h"

#include "Disk_Sorvik/kit/appearance/AppLook.h"
#include "Disk_Sorvik/kit/theme/CardStyle.h"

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
    CardStyle::paint(painter, QRectF(rect()), lookOf(this), AppLook::increasedContrast());
}

} // namespace sorvik
