#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"

#include "Disk_Sorvik_Monitor/tray/Compositing.h"
#include "SorvikUI/accessibility/Announcer.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>

namespace sorvik {

PanelWindow::PanelWindow()
    : Popover(tr("Disk Sorvik"), nullptr)
    , m_announcer(new Announcer(this))
{
    // The panel paints its own rounded card.
    setAttribute(Qt::WA_TranslucentBackground);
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

void PanelWindow::announce(const QString &text)
{
    m_announcer->announce(text);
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
    Popover::showEvent(event);
}

// The card is the panel's: around it the window stays see-through, with no popover frame.
void PanelWindow::paintEvent(QPaintEvent *) { }

void PanelWindow::openAt(QPoint origin, bool upward)
{
    m_upward = upward;
    open(origin);
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier) {
        // The key's own digit, whatever the keyboard layout makes of it with Ctrl held.
        const QString digit =
            event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 ? QString(QChar(event->key())) : event->text();
        if (const auto tab = menubartab::shortcut(digit.toStdString()); tab && onShortcut) {
            onShortcut(*tab);
            return;
        }
    }
    Popover::keyPressEvent(event);
}

} // namespace sorvik

#include "moc_PanelWindow.cpp"
