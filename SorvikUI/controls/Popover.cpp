#include "SorvikUI/controls/Popover.h"

#include "SorvikUI/accessibility/WindowAccessible.h"
#include "SorvikUI/theme/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace sorvik {
namespace {

// Also true in a window the ancestor opened, such as a menu of one of its buttons.
bool within(const QWidget *widget, const QWidget *ancestor)
{
    for (; widget && ancestor; widget = widget->parentWidget()) {
        if (widget == ancestor)
            return true;
    }
    return false;
}

} // namespace

Popover::Popover(const QString &title, QWidget *anchor)
    : QWidget(anchor, Qt::Tool | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    WindowAccessible::install();
    setWindowTitle(title);
    qApp->installEventFilter(this);
}

Popover::~Popover()
{
    qApp->removeEventFilter(this);
}

void Popover::open(QPoint topLeft)
{
    // An owner that sized it knows better: a window's own fitting would cut it to two thirds of the screen.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    move(topLeft);
    show();
    raise();
    activateWindow();
    takeFocus();
}

bool Popover::reclaimsKeyboard(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !isVisible())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // A window-modal alert over the popover hands activation to the main window when it ends (the window
    // manager may do so a little later), which leaves the popover on screen without the keyboard, deaf to
    // Escape: it takes the keyboard back until it has it.
    if (event->type() == QEvent::Hide && widget != this && widget->isWindow() && within(widget, this)) {
        m_reclaiming = true;
        QTimer::singleShot(0, this, &Popover::takeKeyboardBack);
        return true;
    }
    if (event->type() != QEvent::WindowActivate || !widget->isWindow())
        return false;
    if (widget == this)
        m_reclaiming = false;
    else if (m_reclaiming)
        QTimer::singleShot(0, this, &Popover::takeKeyboardBack);
    return true;
}

void Popover::takeKeyboardBack()
{
    if (!isVisible() || QApplication::activeModalWidget())
        return;
    if (isActiveWindow())
        m_reclaiming = false;
    raise();
    activateWindow();
    if (!isAncestorOf(QApplication::focusWidget()))
        takeFocus();
}

void Popover::takeFocus()
{
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    setFocus(Qt::PopupFocusReason);
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationDeactivate && isVisible()) {
        close();
        return false;
    }
    if (reclaimsKeyboard(watched, event))
        return false;
    // A quick second click comes as a double click, without a press of its own.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press || !watched->isWidgetType() || !isVisible())
        return false;
    auto *pressed = static_cast<QWidget *>(watched);
    if (within(pressed, this))
        return false;
    close();
    // A press on the popover's own control closes it rather than opening it again.
    const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    return within(pressed, m_anchor) || m_anchorArea.contains(at);
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_closing)
        return;
    m_closing = true;
    qApp->removeEventFilter(this);
    giveFocusBack();
    Q_EMIT closed();
    deleteLater();
}

void Popover::giveFocusBack()
{
    if (!m_anchor || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    m_anchor->window()->activateWindow();
    if (m_anchor->isVisible() && m_anchor->focusPolicy() != Qt::NoFocus)
        m_anchor->setFocus(Qt::PopupFocusReason);
}

void Popover::paintEvent(QPaintEvent *)
{
    // A border, so the popover stands out from the page it lies on.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(Theme::canvasLine.resolve(this));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace sorvik

#include "moc_Popover.cpp"
