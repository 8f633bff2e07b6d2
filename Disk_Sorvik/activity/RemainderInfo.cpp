/*
 * A small icon button whose click opens a popover with the same text as its tooltip, or closes the
 * one that is open. The popover is built anew for each opening, and m_popover tracks the latest
 * one.
 */
#include "Disk_Sorvik/activity/RemainderInfo.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/Popover.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {

RemainderInfo::RemainderInfo(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("apps.remainderInfo"));
    setFixedSize(kSide, kSide);
    setToolTip(explanation());
    setAccessibleName(tr("About this row"));
    setFocusPolicy(Qt::StrongFocus);
    PointerCursor::apply(this);
    connect(this, &QAbstractButton::clicked, this, &RemainderInfo::toggle);
}

QString RemainderInfo::explanation()
{
    return tr("Writes by processes Disk Sorvik can’t see: system services running as root, other accounts, and "
              "processes that started and ended between samples.");
}

bool RemainderInfo::isShowing() const
{
    // m_popover is a QPointer and becomes null when the popover is destroyed, so the test holds
    // after deletion. A hidden popover counts as not showing.
    return m_popover && m_popover->isVisible();
}

void RemainderInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor ink = ActivityInk::muted(lookOf(this));
    painter.drawPixmap(0, 0, Icons::tinted("info.circle", size(), ink, devicePixelRatioF()));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::accent.resolve(lookOf(this)), 1.5));
        // The inset is half the 1.5 px pen, which keeps the ring inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void RemainderInfo::toggle()
{
    if (isShowing()) {
        m_popover->close();
        return;
    }
    auto *popover = new Popover(accessibleName(), this);
    popover->setObjectName(QStringLiteral("apps.remainderPopover"));
    popover->setPalette(Theme::palette(lookOf(this)));
    auto *stack = new QVBoxLayout(popover);
    stack->setContentsMargins(12, 12, 12, 12);
    auto *text = new QLabel(explanation(), popover);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(Typography::font(12));
    text->setFixedWidth(kPopoverWidth);
    stack->addWidget(text);
    // The size has to be settled before the position is worked out, as centring uses the popover's
    // width.
    popover->adjustSize();
    m_popover = popover;
    // Centres the popover under the button with a 4 px gap: for a 14 px button and a popover 284
    // px wide, the offset is 7 - 142 = -135 across and 18 down.
    popover->open(mapToGlobal(QPoint(width() / 2 - popover->width() / 2, height() + 4)));
}

} // namespace sorvik

#include "moc_RemainderInfo.cpp"
