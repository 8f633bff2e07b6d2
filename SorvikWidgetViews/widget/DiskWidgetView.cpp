/*
 * Fills itself with the widget content and turns left clicks into the overview link. Links opened
 * inside the content leave through the same signal, so the host has one place to listen.
 */
#include "SorvikWidgetViews/widget/DiskWidgetView.h"

#include "SorvikWidgetViews/widget/WidgetContent.h"
#include "shared/links/DeepLink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace sorvik {

DiskWidgetView::DiskWidgetView(DiskWidgetEntry entry, WidgetSize size, Look look, QWidget *parent)
    : QWidget(parent)
    , m_content(new WidgetContent(std::move(entry), size, WidgetPalette(look), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    connect(m_content, &WidgetContent::linkActivated, this, &DiskWidgetView::linkActivated);
}

void DiskWidgetView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->globalPosition().toPoint();
    QWidget::mousePressEvent(event);
}

void DiskWidgetView::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange clears the stored press on a release of any button, so one press can give at
    // most one click.
    const auto pressedAt = std::exchange(m_pressedAt, std::nullopt);
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressedAt)
        return;
    // With a drag distance of 10, a move of (6, 3) measures 9 and is a click, while (6, 4)
    // measures 10 and is not.
    const QPoint moved = event->globalPosition().toPoint() - *pressedAt;
    if (moved.manhattanLength() < QApplication::startDragDistance())
        emit linkActivated(QString::fromStdString(deeplink::url(DeepLink::overview)));
}

} // namespace sorvik

#include "moc_DiskWidgetView.cpp"
