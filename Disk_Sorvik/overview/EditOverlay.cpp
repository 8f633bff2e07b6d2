/*
 * Stands in for the live cards during editing by drawing pictures of them, and turns pointer input
 * into calls on the grid. Activation takes the pictures, raises the sheet and starts the timers:
 * one repaints for the wobble, the other renews the pictures every second. A press remembers a
 * card, a move past the drag distance starts a drag, and the drag's events come back to this same
 * widget as the drop target. Which card is being dragged is kept by the grid, and paintEvent asks
 * for it on each frame.
 */
#include "Disk_Sorvik/overview/EditOverlay.h"

#include "Disk_Sorvik/overview/CardChrome.h"
#include "Disk_Sorvik/overview/OverviewCards.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace sorvik {
namespace {

constexpr int kFrameMs = 16;
constexpr int kRetakeMs = 1000;
constexpr double kDraggedScale = 1.03;

void paintShadow(QPainter &painter, const QRectF &card)
{
    // A soft shadow 6 px below the card: black at 18 %, spread over 12 px.
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int kSteps = 6;
    // Stacked translucent layers imitate a blur: the spread runs 12, 10, 8 down to 2, so the
    // middle lies under all six and the outer rim under one. Each layer has alpha int(255 * 0.18 /
    // 6) = 7.
    for (int i = kSteps; i >= 1; --i) {
        const double spread = 12.0 * i / kSteps;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.18 / kSteps)));
        painter.drawRoundedRect(card.translated(0, 6).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                12 + spread / 2, 12 + spread / 2);
    }
    painter.restore();
}

} // namespace

EditOverlay::EditOverlay(OverviewCards &grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("overview.editOverlay"));
    setAcceptDrops(true);
    setMouseTracking(false);
    // An explicit hide keeps the sheet from appearing along with its parent; setActive(true)
    // brings it up.
    hide();
    m_wobble.setInterval(kFrameMs);
    connect(&m_wobble, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_retake.setInterval(kRetakeMs);
    connect(&m_retake, &QTimer::timeout, this, &EditOverlay::refreshSnapshots);
}

double EditOverlay::wobbleAngle(double seconds, int index)
{
    // Neighbouring cards differ in pace and phase, and index 4 moves like index 0. For p = 1 the
    // period is 0.5 s: at 0.005 s the sine's argument is a quarter turn and the angle peaks at
    // 0.45 degrees.
    const int p = index % 4;
    return 0.45 * std::sin(2 * std::numbers::pi * (seconds + 0.12 * p) / (0.48 + 0.02 * p));
}

void EditOverlay::setActive(bool active)
{
    if (!active) {
        m_wobble.stop();
        m_retake.stop();
        m_snapshots.clear();
        m_pressed = nullptr;
        m_entered = nullptr;
        hide();
        return;
    }
    // Pictures come before show, so the first frame already has something to draw.
    refreshSnapshots();
    show();
    raise();
    m_retake.start();
    // With reduced motion the timer stays off, and paintCard, which asks whether it is active,
    // draws the cards straight.
    if (!LookOptions::reduceMotion())
        m_wobble.start();
    update();
}

void EditOverlay::refreshSnapshots()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_retakeSoon = false;
    // Rebuilt from nothing, because the keys are raw pointers and an entry for a deleted card
    // would not notice.
    m_snapshots.clear();
    for (CardChrome *chrome : m_grid.chromes())
        m_snapshots[chrome] = chrome->grab();
    m_refreshing = false;
    update();
}

CardChrome *EditOverlay::chromeAt(const QPoint &position) const
{
    // geometry() is in the coordinates of the card's parent, so this test and paintCard need the
    // sheet to share that parent's origin.
    for (CardChrome *chrome : m_grid.chromes())
        if (chrome->isVisible() && chrome->geometry().contains(position))
            return chrome;
    return nullptr;
}

void EditOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clock time rather than a frame count keeps the pace steady when frames come late.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() % 86'400'000) / 1000.0;
    const auto chromes = m_grid.chromes();
    const auto dragging = m_grid.dragging();
    CardChrome *dragged = nullptr;
    for (std::size_t i = 0; i < chromes.size(); ++i) {
        if (dragging && chromes[i]->card() == *dragging)
            dragged = chromes[i];
        else
            paintCard(painter, chromes[i], int(i), seconds, false);
    }
    // Drawn last, above its neighbours.
    if (dragged)
        paintCard(painter, dragged, 0, seconds, true);
}

void EditOverlay::paintCard(QPainter &painter, CardChrome *chrome, int index, double seconds, bool dragged) const
{
    if (!chrome->isVisible() || chrome->height() == 0)
        return;
    const QRect card = chrome->geometry();
    // The live card under this sheet stays hidden; only its picture moves.
    painter.fillRect(card, Theme::canvas.resolve(this));
    const auto found = m_snapshots.find(chrome);
    if (found == m_snapshots.end())
        return;
    // Compared in logical pixels, as a 300 px card on a screen with ratio 2 has a 600 px picture.
    // The flag makes several resized cards share one retake. It is deferred because
    // refreshSnapshots clears the map that found points into; until then the old picture is
    // stretched.
    if (found->second.deviceIndependentSize().toSize() != card.size() && !m_retakeSoon) {
        // The card changed size since its picture was taken: take a new one after this frame.
        m_retakeSoon = true;
        QTimer::singleShot(0, const_cast<EditOverlay *>(this), &EditOverlay::refreshSnapshots);
    }
    painter.save();
    // With the origin at the card's centre, scaling and turning happen about its middle.
    painter.translate(QRectF(card).center());
    if (dragged) {
        painter.scale(kDraggedScale, kDraggedScale);
        paintShadow(painter, QRectF(-card.width() / 2.0, -card.height() / 2.0, card.width(), card.height()));
    } else if (m_wobble.isActive()) {
        painter.rotate(wobbleAngle(seconds, index));
    }
    painter.drawPixmap(QRectF(-card.width() / 2.0, -card.height() / 2.0, card.width(), card.height()), found->second,
                       QRectF(found->second.rect()));
    painter.restore();
}

void EditOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = chromeAt(event->position().toPoint());
    m_pressedBeside = !m_pressed;
    m_pressedAt = event->position().toPoint();
}

void EditOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    CardChrome *chrome = m_pressed;
    // Cleared before the drag, whose exec runs an event loop, so that a further move cannot start
    // a second one.
    m_pressed = nullptr;
    startDrag(chrome);
}

void EditOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap beside the cards ends editing; one on a card does nothing.
    if (event->button() == Qt::LeftButton && m_pressedBeside && !chromeAt(event->position().toPoint()))
        m_grid.tapped();
    m_pressed = nullptr;
    m_pressedBeside = false;
}

void EditOverlay::startDrag(CardChrome *chrome)
{
    // Told to the grid first, so that the repaint during the drag already shows this card raised.
    m_grid.startDragging(chrome->card());
    update();
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // dragEnterEvent turns away a drag without text, so the card's identifier has to be set.
    data->setText(qtText(overviewcard::identifier(chrome->card())));
    drag->setMimeData(data);
    const auto found = m_snapshots.find(chrome);
    if (found != m_snapshots.end()) {
        QPixmap preview = found->second.scaledToWidth(found->second.width() / 2, Qt::SmoothTransformation);
        drag->setPixmap(preview);
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
    }
    // Returns only when the drag has ended; the move and drop handlers below run inside this call.
    drag->exec(Qt::MoveAction);
    update();
}

void EditOverlay::contextMenuEvent(QContextMenuEvent *event)
{
    if (CardChrome *chrome = chromeAt(event->pos()))
        chrome->showContextMenu(event->globalPos());
}

void EditOverlay::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    // Handles the entry point as a move, so a card already under the pointer counts at once.
    dragMoveEvent(event);
}

void EditOverlay::dragMoveEvent(QDragMoveEvent *event)
{
    CardChrome *chrome = chromeAt(event->position().toPoint());
    // The grid hears of a card once per entry, not on every move. Passing over a gap resets
    // m_entered, so coming back to the same card is reported again.
    if (chrome != m_entered) {
        m_entered = chrome;
        if (chrome)
            m_grid.dragEntered(chrome->card());
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void EditOverlay::dragLeaveEvent(QDragLeaveEvent *)
{
    m_entered = nullptr;
}

void EditOverlay::dropEvent(QDropEvent *event)
{
    m_entered = nullptr;
    m_grid.dropped();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    update();
}

} // namespace sorvik

#include "moc_EditOverlay.cpp"
