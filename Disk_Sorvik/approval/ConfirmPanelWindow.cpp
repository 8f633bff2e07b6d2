#include "Disk_Sorvik/approval/ConfirmPanelWindow.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelView.h"
#include "SorvikUI/accessibility/WindowAccessible.h"
#include "SorvikUI/controls/QtText.h"
#include "platform/windows/AllDesktops.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace sorvik {

ConfirmPanelWindow::ConfirmPanelWindow(ConfirmPanelModel &model, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(new ConfirmPanelView(model, std::nullopt, this))
{
    setWindowTitle(QStringLiteral("Disk Sorvik"));
    setObjectName(QStringLiteral("confirm.window"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Screen readers meet a dialog named by what it asks ("A command wants to delete 3 items"), not by the
    // app's name alone nor as a nameless area.
    WindowAccessible::install();
    setAccessibleName(qtText(model.choice().sentence(model.requester().name)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    qApp->installEventFilter(this);
}

bool ConfirmPanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Without a window manager nothing hands a clicked window the keyboard; the panel takes it itself,
    // so Tab and Escape work once the user has clicked into it.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !isActiveWindow() &&
        static_cast<QWidget *>(watched)->window() == this)
        activateWindow();
    return QWidget::eventFilter(watched, event);
}

QScreen *ConfirmPanelWindow::screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void ConfirmPanelWindow::fit(const QScreen *screen)
{
    // Never taller than the usable area either, so the answers at the bottom stay on the screen.
    const int limit = screen ? std::min(kMaxHeight, screen->availableGeometry().height()) : kMaxHeight;
    int height = m_view->contentHeight();
    if (height > limit) {
        const int frame = m_view->frameHeight();
        m_view->setListHeight(std::max(0, limit - frame));
        height = limit;
    }
    setFixedSize(ConfirmPanelView::kWidth, height);
}

void ConfirmPanelWindow::present()
{
    const QScreen *screen = screenUnderPointer();
    fit(screen);
    if (screen) {
        const QRect usable = screen->availableGeometry();
        move(usable.x() + (usable.width() - width()) / 2, usable.y() + (usable.height() - height()) / 2);
    }
    winId();
    platform::AllDesktops::request(windowHandle());
    show();
}

} // namespace sorvik

#include "moc_ConfirmPanelWindow.cpp"
