#pragma once
// The Overview's grid of cards: the visible cards of the stored layout, in its order, in the masonry
// layout, each made by its card's factory (a card the app has no view for is left out). It runs the
// editing of the layout: a long press beside the cards (or "Edit Overview") starts it; while it lasts
// every card wobbles, can be dragged into another's place, hidden with its badge or changed from its
// edit menu (Alt with an arrow on its options button moves it); Escape, a tap beside the cards, a
// starting scan or leaving the page ends it.

#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "Disk_Sorvik/overview/cards/CardRegistry.h"
#include "SorvikKit/overview/OverviewCard.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QShortcut;
class QToolButton;
class QVBoxLayout;

namespace sorvik {

class CardChrome;
class EditOverlay;
class HideBadge;
class MasonryLayout;
class ShownReport;
struct OverviewStores;

class OverviewCards : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSpacing = 16;
    static constexpr int kEditingInset = 8;
    static constexpr int kLongPressMs = 500;
    static constexpr int kLongPressSlack = 10;
    static constexpr int kReorderMs = 200;

    // browse: opens the folder browser (empty while the app has none).
    OverviewCards(OverviewStores &stores, ShownReport &shown, std::function<void()> browse,
                  CardLookup cards = CardRegistry::lookup(), QWidget *parent = nullptr);
    ~OverviewCards() override;

    // The cards on show, in order, and their frames.
    std::vector<OverviewCard> shownCards() const { return m_order; }
    std::vector<CardChrome *> chromes() const;
    CardChrome *chrome(OverviewCard card) const;
    HideBadge *badge(OverviewCard card) const;
    QToolButton *editButton(OverviewCard card) const;
    MasonryLayout *masonry() const { return m_masonry; }
    EditOverlay *overlay() const { return m_overlay; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyHint() const { return m_emptyHint; }
    QPushButton *emptyEditButton() const { return m_emptyEdit; }
    const EditingFlag &editing() const { return m_editing; }

    // The card being dragged, while a drag that began on a card lasts (or was let go outside the cards).
    std::optional<OverviewCard> dragging() const { return m_dragging; }
    void startDragging(OverviewCard card);
    // The pointer of a drag came over this card: the dragged card takes its place.
    void dragEntered(OverviewCard card);
    void dropped();
    // A tap beside the cards.
    void tapped();

    // The least height of the grid's area (the visible height of the page's scroll area).
    void setMinimumAreaHeight(int height) { setMinimumHeight(height); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Card
    {
        CardChrome *chrome = nullptr;
        HideBadge *badge = nullptr;
        QToolButton *edit = nullptr;
    };

    void layoutChanged();
    void editingChanged();
    void jobsChanged();
    void makeCard(OverviewCard card);
    void dropCard(OverviewCard card);
    void placeChrome(OverviewCard card);
    void placeOverlay();
    bool busy() const;
    bool moveByKey(QObject *watched, QKeyEvent *event);
    QWidget *makeEmptyState();

    OverviewStores &m_stores;
    CardLookup m_cards;
    EditingFlag m_editing;
    CardContext m_context;
    QVBoxLayout *m_column;
    QWidget *m_grid;
    MasonryLayout *m_masonry;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyHint = nullptr;
    QPushButton *m_emptyEdit = nullptr;
    EditOverlay *m_overlay;
    QShortcut *m_escape;
    std::map<OverviewCard, Card> m_shown;
    std::vector<OverviewCard> m_order;
    std::optional<OverviewCard> m_dragging;
    QTimer m_longPress;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

} // namespace sorvik
