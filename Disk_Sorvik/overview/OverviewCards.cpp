/*
 * Keeps a chrome, a hide badge and an options button for each visible card and brings them in line
 * with the layout store, which holds the order and the editing state. Long presses, drags and
 * Escape call the store; its signals lead back to layoutChanged, which adds, drops and reorders
 * cards, and to editingChanged, which switches the editing controls. Badges and buttons are
 * children of this widget, not of the grid, so an event filter moves them along with the cards.
 * Every card in m_order needs an entry in m_shown, because lookups through m_order use at(), which
 * throws on a missing one.
 */
#include "Disk_Sorvik/overview/OverviewCards.h"

#include "Disk_Sorvik/overview/CardChrome.h"
#include "Disk_Sorvik/overview/EditOverlay.h"
#include "Disk_Sorvik/overview/HideBadge.h"
#include "Disk_Sorvik/overview/MasonryLayout.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

constexpr QSize kEditButtonSize { 26, 24 };
constexpr int kEditButtonInset = 10;
constexpr int kEmptySpace = 48;

} // namespace

OverviewCards::OverviewCards(OverviewStores &stores, ShownReport &shown, std::function<void()> browse, CardLookup cards,
                             QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_cards(std::move(cards))
    , m_context { stores, shown, m_editing, std::move(browse) }
    , m_column(new QVBoxLayout(this))
    , m_grid(new QWidget(this))
    , m_masonry(new MasonryLayout(kSpacing, m_grid))
    , m_overlay(new EditOverlay(*this, this))
    , m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    setObjectName(QStringLiteral("overview.cards"));
    // Must come before layoutChanged and editingChanged below, which use the empty state and its
    // hint and button.
    m_empty = makeEmptyState();
    m_grid->setObjectName(QStringLiteral("overview.cards.grid"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_grid);
    m_column->addWidget(m_empty);
    m_column->addStretch(1);
    m_grid->installEventFilter(this);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Forgets the press, so that letting go after the long press is not taken for a tap that
        // ends the editing it has just started.
        m_pressed = false;
        m_stores.layout.beginEditing(busy());
    });
    // Enabled only while editing, so Escape is left to others the rest of the time.
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] { m_stores.layout.endEditing(); });

    OverviewLayoutStore &layout = m_stores.layout;
    connect(&layout, &OverviewLayoutStore::layoutChanged, this, &OverviewCards::layoutChanged);
    connect(&layout, &OverviewLayoutStore::editingChanged, this, &OverviewCards::editingChanged);
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &OverviewCards::jobsChanged);
    // The signals report later changes only, so the present state is read once here.
    layoutChanged();
    editingChanged();
}

OverviewCards::~OverviewCards()
{
    // Leaving the page ends editing.
    m_stores.layout.endEditing();
}

QWidget *OverviewCards::makeEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("overview.cards.empty"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, kEmptySpace, 0, kEmptySpace);
    column->setSpacing(10);
    column->addWidget(
        OverviewText::make(tr("All cards are hidden."), TextStyle::body, OverviewText::Tone::secondary, empty), 0,
        Qt::AlignHCenter);
    m_emptyHint = OverviewText::make(tr("Add one with Add Card, or choose Reset to Default."), TextStyle::callout,
                                     OverviewText::Tone::secondary, empty);
    column->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    m_emptyEdit = new QPushButton(tr("Edit Overview"), empty);
    m_emptyEdit->setObjectName(QStringLiteral("overview.cards.edit"));
    PointerCursor::apply(m_emptyEdit);
    connect(m_emptyEdit, &QPushButton::clicked, this, [this] { m_stores.layout.beginEditing(busy()); });
    column->addWidget(m_emptyEdit, 0, Qt::AlignHCenter);
    return empty;
}

bool OverviewCards::busy() const
{
    return !m_stores.jobs.isIdle();
}

std::vector<CardChrome *> OverviewCards::chromes() const
{
    std::vector<CardChrome *> out;
    for (const OverviewCard card : m_order)
        out.push_back(m_shown.at(card).chrome);
    return out;
}

CardChrome *OverviewCards::chrome(OverviewCard card) const
{
    const auto found = m_shown.find(card);
    return found == m_shown.end() ? nullptr : found->second.chrome;
}

HideBadge *OverviewCards::badge(OverviewCard card) const
{
    const auto found = m_shown.find(card);
    return found == m_shown.end() ? nullptr : found->second.badge;
}

QToolButton *OverviewCards::editButton(OverviewCard card) const
{
    const auto found = m_shown.find(card);
    return found == m_shown.end() ? nullptr : found->second.edit;
}

// Expects a card that has a factory: layoutChanged has tested the lookup's result, which is called
// here without another test.
void OverviewCards::makeCard(OverviewCard card)
{
    QWidget *view = m_cards(card)(m_context);
    auto *chrome = new CardChrome(card, view, m_stores.layout, m_stores.jobs, m_grid);
    chrome->installEventFilter(this);

    auto *badge = new HideBadge(chrome->title(), this);
    badge->setObjectName(QStringLiteral("overview.card.hide"));
    // With the chrome as receiver, the connection ends when the chrome is deleted.
    connect(badge, &QAbstractButton::clicked, chrome, &CardChrome::hideCard);

    auto *edit = new QToolButton(this);
    edit->setObjectName(QStringLiteral("overview.card.options"));
    edit->setFixedSize(kEditButtonSize);
    edit->setIcon(Icons::tintedIcon("ellipsis", Theme::ink.resolve(this)));
    edit->setAccessibleName(tr("%1 Options").arg(chrome->title()));
    edit->setToolTip(edit->accessibleName());
    edit->setAccessibleDescription(tr("Alt and an arrow key move the card."));
    edit->setPopupMode(QToolButton::InstantPopup);
    edit->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    edit->setMenu(new QMenu(edit));
    PointerCursor::apply(edit);
    // Lets moveByKey see the arrow keys before the button does.
    edit->installEventFilter(this);
    // Built as it opens, so it shows the card's settings of that moment.
    connect(edit->menu(), &QMenu::aboutToShow, chrome, [edit, chrome] { chrome->fillEditMenu(edit->menu()); });
    m_shown[card] = Card { chrome, badge, edit };
}

void OverviewCards::dropCard(OverviewCard card)
{
    // A copy, because erasing the entry would leave a reference dangling. The entry goes first, so
    // events from a chrome on its way out no longer find a card.
    const Card shown = m_shown.at(card);
    m_shown.erase(card);
    m_masonry->removeWidget(shown.chrome);
    delete shown.badge;
    delete shown.edit;
    delete shown.chrome;
}

// Brings the widgets in line with the stored layout: drops cards that are gone, makes new ones,
// then sets widths and order. Cards that stay keep their widgets.
void OverviewCards::layoutChanged()
{
    const OverviewLayout &layout = m_stores.layout.layout();
    std::vector<OverviewCard> order;
    for (const OverviewCard card : layout.cards())
        if (m_cards && m_cards(card))
            order.push_back(card);

    const bool listChanged = order != m_order;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        // Steps on before dropCard erases the entry; in a map, erasing invalidates only the
        // iterator to the erased element.
        const OverviewCard card = (it++)->first;
        if (std::find(order.begin(), order.end(), card) == order.end())
            dropCard(card);
    }
    for (const OverviewCard card : order) {
        if (!m_shown.count(card)) {
            makeCard(card);
            m_masonry->addWidget(m_shown.at(card).chrome, false);
        }
        // Set for old and new cards alike, so the false passed to addWidget never decides the
        // width.
        m_masonry->setFullWidth(m_shown.at(card).chrome, layout.isFullWidth(card));
    }
    // Must precede chromes(), which walks m_order.
    m_order = order;
    const auto placed = chromes();
    m_masonry->setOrder(std::vector<QWidget *>(placed.begin(), placed.end()));
    // A change of width alone leaves the list equal and is placed at once, as is anything that
    // happens while the page is hidden.
    if (listChanged && isVisible() && !LookOptions::reduceMotion())
        m_masonry->animateNextPlacement(kReorderMs);

    m_grid->setVisible(!m_order.empty());
    m_empty->setVisible(m_order.empty());
    // New badges and buttons need the current editing state and a position, and the overlay
    // depends on whether cards remain.
    editingChanged();
}

void OverviewCards::editingChanged()
{
    const bool editing = m_stores.layout.isEditing();
    m_editing.set(editing);
    if (!editing)
        m_dragging.reset();
    const int inset = editing ? kEditingInset : 0;
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_escape->setEnabled(editing);
    m_emptyHint->setVisible(editing);
    m_emptyEdit->setVisible(!editing);
    m_emptyEdit->setEnabled(!busy());
    for (auto &[card, shown] : m_shown) {
        shown.badge->setVisible(editing);
        shown.edit->setVisible(editing);
    }
    // Applies any pending layout now, so placeChrome below reads current frames; cards that move
    // later are followed through eventFilter.
    m_masonry->activate();
    // The cards hide their controls first, so the pictures the sheet takes show them without.
    m_overlay->setActive(editing && !m_order.empty());
    for (const OverviewCard card : m_order)
        placeChrome(card);
}

void OverviewCards::jobsChanged()
{
    m_emptyEdit->setEnabled(!busy());
    // A long job that starts while the cards are edited ends the editing.
    if (busy())
        m_stores.layout.endEditing();
}

void OverviewCards::startDragging(OverviewCard card)
{
    if (m_stores.layout.isEditing())
        m_dragging = card;
}

void OverviewCards::dragEntered(OverviewCard card)
{
    if (!m_dragging || *m_dragging == card)
        return;
    // The target index comes from the stored list, not m_order, which lacks cards without a
    // factory. With A, B, C stored and A dragged over C, the store is asked to move A to 2.
    const auto cards = m_stores.layout.layout().cards();
    const auto found = std::find(cards.begin(), cards.end(), card);
    if (found == cards.end())
        return;
    const OverviewCard dragged = *m_dragging;
    const std::ptrdiff_t to = found - cards.begin();
    m_stores.layout.update([dragged, to](const OverviewLayout &layout) { return layout.move(dragged, to); });
}

// Ends the drag without touching the order, which dragEntered has already changed along the way.
void OverviewCards::dropped()
{
    m_dragging.reset();
    m_overlay->update();
}

void OverviewCards::tapped()
{
    m_stores.layout.endEditing();
}

void OverviewCards::placeChrome(OverviewCard card)
{
    const Card &shown = m_shown.at(card);
    // A card that draws nothing takes no room in the grid, and has no corner to edit it from.
    const bool editable = m_stores.layout.isEditing() && shown.chrome->height() > 0;
    shown.badge->setVisible(editable);
    shown.edit->setVisible(editable);
    // The chrome's position is relative to the grid, while badge and button are placed in this
    // widget's coordinates.
    const QRect frame(m_grid->mapTo(this, shown.chrome->pos()), shown.chrome->size());
    shown.badge->move(frame.topLeft() - QPoint(HideBadge::kOverhang, HideBadge::kOverhang));
    // QRect::right() is one less than the true edge, hence the + 1. For a frame at 0 that is 300
    // wide, 299 + 1 - 10 - 26 puts the button at 264, and it ends 10 short of the edge.
    shown.edit->move(frame.right() + 1 - kEditButtonInset - kEditButtonSize.width(), frame.top() + kEditButtonInset);
    // Raised last, to stay above the overlay, which is a sibling covering the grid.
    shown.badge->raise();
    shown.edit->raise();
}

void OverviewCards::placeOverlay()
{
    m_overlay->setGeometry(m_grid->geometry());
}

// Alt with an arrow on a card's options button moves the card, so the order can be changed without a
// pointer; the button keeps the focus as its card moves.
bool OverviewCards::moveByKey(QObject *watched, QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::AltModifier))
        return false;
    const bool earlier = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
    const bool later = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    if (!earlier && !later)
        return false;
    for (const auto &[card, shown] : m_shown) {
        // The filter also sees keys sent to the grid and the chromes; those match no button and go
        // on as usual.
        if (shown.edit != watched)
            continue;
        if (earlier)
            shown.chrome->moveEarlier();
        else
            shown.chrome->moveLater();
        return true;
    }
    return false;
}

bool OverviewCards::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress && moveByKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (type != QEvent::Move && type != QEvent::Resize)
        return QWidget::eventFilter(watched, event);
    // The overlay is in no layout and has to follow the grid by hand. The cards' controls are
    // placed again too, since a grid that moves shifts them without any event from the chromes.
    if (watched == m_grid) {
        placeOverlay();
        for (const OverviewCard card : m_order)
            placeChrome(card);
    } else if (auto *chrome = qobject_cast<CardChrome *>(watched); chrome && m_shown.count(chrome->card())) {
        placeChrome(chrome->card());
        if (m_overlay->isVisible()) {
            // A new size makes the pictures stale; a mere move needs only a repaint.
            if (type == QEvent::Resize)
                m_overlay->refreshSnapshots();
            m_overlay->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverviewCards::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressedAt = event->position().toPoint();
    // While editing, a press can only become a tap, so no timer runs.
    if (!m_stores.layout.isEditing())
        m_longPress.start();
}

void OverviewCards::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: 6 across and 5 down makes 11, over the slack of 10,
    // and the press counts neither as long press nor as tap.
    if (m_pressed && (event->position().toPoint() - m_pressedAt).manhattanLength() > kLongPressSlack) {
        m_longPress.stop();
        m_pressed = false;
    }
}

void OverviewCards::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Read before the flag is cleared; it is still set only if the pointer stayed within the slack
    // and no long press fired.
    const bool tap = m_pressed;
    m_longPress.stop();
    m_pressed = false;
    if (tap && m_stores.layout.isEditing())
        tapped();
}

} // namespace sorvik

#include "moc_OverviewCards.cpp"
