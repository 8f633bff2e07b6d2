#pragma once
// The card grid's top sheet while its cards are edited: it draws each card as it was last seen, turning
// a little back and forth, the dragged one raised with a shadow, and takes every pointer event over the
// cards, so their own controls cannot be used meanwhile. A drag that starts on a card moves it into the
// place of each card it passes over; a tap beside the cards ends editing. Idle and hidden otherwise.

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>

namespace sorvik {

class CardChrome;
class OverviewCards;

class EditOverlay : public QWidget
{
    Q_OBJECT
public:
    EditOverlay(OverviewCards &grid, QWidget *parent);

    // Shows the overlay over the cards, or takes it away.
    void setActive(bool active);
    bool isWobbling() const { return m_wobble.isActive(); }
    // Takes new pictures of the cards (after they were laid out or changed).
    void refreshSnapshots();

    // The card's turn in degrees at a time in seconds: each card of four has its own pace and phase.
    static double wobbleAngle(double seconds, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CardChrome *chromeAt(const QPoint &position) const;
    void startDrag(CardChrome *chrome);
    void paintCard(QPainter &painter, CardChrome *chrome, int index, double seconds, bool dragged) const;

    OverviewCards &m_grid;
    std::map<CardChrome *, QPixmap> m_snapshots;
    QTimer m_wobble;
    QTimer m_retake;
    QPointer<CardChrome> m_pressed;
    QPoint m_pressedAt;
    bool m_pressedBeside = false;
    QPointer<CardChrome> m_entered;
    mutable bool m_retakeSoon = false;
    bool m_grabbing = false;
};

} // namespace sorvik
