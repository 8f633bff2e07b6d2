/*
 * Shows one entry as a desktop window and reports what the user does with it through signals.
 * Entry, look and size are stored first; rebuild() then replaces the view with a new one made from
 * them. The view's mouse events pass through eventFilter(), which tells a click from a drag and
 * lets dragTo() move the window, and each move restarts the timer that reports the position. Menu
 * choices are only signalled: the placement stays as it is until setPlacement() is called.
 */
#include "Disk_Sorvik_Widgets/host/PlacedWidget.h"

#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"
#include "SorvikWidgetViews/widget/DiskWidgetView.h"
#include "SorvikWidgetViews/widget/WidgetBackground.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace sorvik {
namespace {

constexpr std::chrono::milliseconds kRestAfterMove { 400 };

} // namespace

PlacedWidget::PlacedWidget(WidgetPlacement placement, Look look, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
    , m_placement(std::move(placement))
    , m_look(look)
{
    setObjectName(QStringLiteral("widget.window"));
    setWindowTitle(tr("Disk"));
    setAccessibleName(tr("Disk widget"));
    // Rounded corners: see-through where a compositor blends, cut off by the mask where none does.
    setAttribute(Qt::WA_TranslucentBackground);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = contextMenu();
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(at));
    });
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestAfterMove);
    connect(&m_rest, &QTimer::timeout, this, [this] { emit moved(pos()); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    move(m_placement.x, m_placement.y);
    rebuild();
}

// This leaves the window's visibility alone. It also hides QWidget::show(), so the window has to
// be shown by another way, such as setVisible().
void PlacedWidget::show(const DiskWidgetEntry &entry)
{
    m_entry = entry;
    rebuild();
}

void PlacedWidget::setLook(Look look)
{
    m_look = look;
    rebuild();
}

// Only a new size rebuilds the view. A new position does not move the window, and a new change
// option is just stored, to be ticked in the next context menu.
void PlacedWidget::setPlacement(const WidgetPlacement &placement)
{
    const bool resized = placement.size != m_placement.size;
    m_placement = placement;
    if (resized)
        rebuild();
}

void PlacedWidget::rebuild()
{
    delete m_view;
    m_view = new DiskWidgetEntryView(m_entry, widgetfamily::of(m_placement.size), m_look, this);
    layout()->addWidget(m_view);
    // The filter and the link connection went away with the view deleted above, so each new view
    // needs both again.
    m_view->view()->installEventFilter(this);
    connect(m_view, &DiskWidgetEntryView::linkActivated, this, &PlacedWidget::linkActivated);
    const QSize frame = DiskWidgetEntryView::frameSize(m_placement.size);
    setFixedSize(frame);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(frame)), WidgetBackground::kRadius, WidgetBackground::kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

QMenu *PlacedWidget::contextMenu()
{
    auto *menu = new QMenu(this);
    QMenu *change = menu->addMenu(tr("Change"));
    auto *changes = new QActionGroup(menu);
    for (const ChangeOption option : changeoption::allCases) {
        // data() is read up to a terminating zero, which holds because the display texts are whole
        // string literals.
        QAction *action = change->addAction(QString::fromUtf8(changeoption::displayText(option).data()));
        action->setCheckable(true);
        action->setChecked(option == m_placement.configuration.change);
        changes->addAction(action);
        connect(action, &QAction::triggered, this, [this, option] { emit changeChosen(option); });
    }
    menu->addSeparator();
    auto *sizes = new QActionGroup(menu);
    for (const WidgetSize size : widgetsize::allCases) {
        QAction *action = menu->addAction(DiskWidgetEntryView::sizeTitle(size));
        action->setCheckable(true);
        action->setChecked(size == m_placement.size);
        sizes->addAction(action);
        connect(action, &QAction::triggered, this, [this, size] { emit sizeChosen(size); });
    }
    menu->addSeparator();
    connect(menu->addAction(tr("Remove Widget")), &QAction::triggered, this, &PlacedWidget::removeRequested);
    return menu;
}

// Returns true for the moves of our own drag and for the release that ends it, so the view does
// not see them. Presses go through, so a plain click still reaches the view.
bool PlacedWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressedAt = mouse->globalPosition().toPoint();
        m_grab.reset();
        return false;
    }
    if (event->type() == QEvent::MouseMove && m_pressedAt) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // m_pressedAt stays set after a plain click, so the button state decides whether this move
        // belongs to a drag.
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        dragTo(mouse->globalPosition().toPoint());
        return m_grab.has_value();
    }
    if (event->type() == QEvent::MouseButtonRelease && m_grab) {
        m_grab.reset();
        m_pressedAt.reset();
        return true; // the end of a drag is no click
    }
    return QWidget::eventFilter(watched, event);
}

// Below the drag distance nothing moves: with a distance of 10, a pointer 6 right and 3 down of
// the press counts 9 and is still a click. After that the grab offset keeps the pointer on the
// same spot: pressed at (110, 120) on a window at (100, 100) the offset is (10, 20), so a pointer
// at (150, 160) puts the window at (140, 140).
void PlacedWidget::dragTo(QPoint globalPosition)
{
    if (!m_grab) {
        if ((globalPosition - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // A window manager that can move the window does it better than we can.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The window manager has the drag from here on; with the press forgotten, later moves
            // do not start a second one.
            m_pressedAt.reset();
            return;
        }
        m_grab = *m_pressedAt - pos();
    }
    move(globalPosition - *m_grab);
}

void PlacedWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Starting a running timer begins its wait again: moves at 0, 100 and 300 ms give one report,
    // at about 700 ms.
    m_rest.start();
}

} // namespace sorvik

#include "moc_PlacedWidget.cpp"
