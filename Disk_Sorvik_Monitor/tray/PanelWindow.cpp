#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"

#include "SorvikWidgetViews/panel/MenuBarPanel.h"

#include "Disk_Sorvik_Monitor/tray/Compositing.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>

namespace sorvik {

PanelWindow::PanelWindow()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    // The panel paints its own rounded card.
    setAttribute(Qt::WA_TranslucentBackground);
    // The click that closes the panel must not reach the tray icon too, which would open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setWindowTitle(QStringLiteral("Disk Sorvik"));
    setAccessibleName(tr("Disk Sorvik"));
}

void PanelWindow::setPanel(MenuBarPanel *panel)
{
    std::optional<int> scrolled;
    if (m_panel) {
        // A panel of new figures on the same tab stays where the user scrolled to.
        if (m_panel->tab() == panel->tab())
            scrolled = m_panel->scrollArea()->verticalScrollBar()->value();
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = panel;
    panel->setParent(this);
    panel->move(0, 0);
    panel->show();
    if (scrolled) {
        panel->layout()->activate();
        panel->scrollArea()->verticalScrollBar()->setValue(*scrolled);
    }
    const QSize fitted = panel->size();
    if (fitted == size())
        return;
    const QRect before = geometry();
    resize(fitted);
    if (isVisible())
        fitMask();
    if (isVisible() && m_upward)
        move(before.x(), before.y() + before.height() - fitted.height());
}

// Without a compositor the see-through corners would show black: the window is cut to the card.
void PanelWindow::fitMask()
{
    if (Compositing::isActive()) {
        clearMask();
        return;
    }
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCorner, kCorner);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

void PanelWindow::showEvent(QShowEvent *event)
{
    fitMask();
    QWidget::showEvent(event);
}

void PanelWindow::placeAt(QPoint origin, bool upward)
{
    m_upward = upward;
    move(origin);
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier) {
        // The key's own digit, whatever the keyboard layout makes of it with Ctrl held.
        const QString digit =
            event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 ? QString(QChar(event->key())) : event->text();
        if (const auto tab = menubartab::shortcut(digit.toStdString()); tab && onShortcut) {
            onShortcut(*tab);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (onHidden)
        onHidden();
}

} // namespace sorvik
