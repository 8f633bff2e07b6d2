/*
 * Wraps a card's view and turns menu choices and assistive actions into changes of the shared
 * layout. Each change is a function from the old layout to a new one, handed to the layout store.
 * Width, order and chart are not kept here, so menus and action lists read them from the store
 * whenever they are built. Width and hiding end in the same methods whether they come from the
 * edit menu or from an assistive action.
 */
#include "Disk_Sorvik/overview/CardChrome.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikUI/accessibility/AccessibleFactory.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

// For assistive technologies these texts are also the keys: accessibleActions() hands them out and
// performAccessibleAction() compares against them, so both must use the same constants.
const QString kMoveEarlier = QStringLiteral("Move Earlier");
const QString kMoveLater = QStringLiteral("Move Later");
const QString kHalfWidth = QStringLiteral("Half Width");
const QString kFullWidth = QStringLiteral("Full Width");
const QString kHide = QStringLiteral("Hide");

// Passes Qt's accessible actions on to the card. The base class's own actions are not added, so
// outside editing the card offers none.
class CardChromeAccessible : public QAccessibleWidget
{
public:
    explicit CardChromeAccessible(CardChrome *chrome)
        : QAccessibleWidget(chrome, QAccessible::Grouping, chrome->title())
    { }

    QStringList actionNames() const override { return chrome()->accessibleActions(); }
    void doAction(const QString &name) override { chrome()->performAccessibleAction(name); }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The cast holds because the constructor accepts nothing but a CardChrome.
    CardChrome *chrome() const { return static_cast<CardChrome *>(widget()); }
};

} // namespace

CardChrome::CardChrome(OverviewCard card, QWidget *view, OverviewLayoutStore &layout, JobCenter &jobs, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_view(view)
    , m_layout(layout)
    , m_jobs(jobs)
{
    installAccessibleInterface<CardChrome, CardChromeAccessible>();
    setObjectName(QStringLiteral("overview.card.") + qtText(overviewcard::identifier(card)));
    setAccessibleName(title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes it a child of this widget, which then deletes it.
    column->addWidget(view);
}

QString CardChrome::title() const
{
    return qtText(overviewcard::title(m_card));
}

bool CardChrome::isFullWidth() const
{
    return m_layout.layout().isFullWidth(m_card);
}

void CardChrome::hideCard()
{
    const OverviewCard card = m_card;
    // The function holds a copy of the card and not this, so it does not depend on the widget's
    // lifetime.
    m_layout.update([card](const OverviewLayout &layout) { return layout.hide(card); });
}

// Asks for the index before the current one, but not below 0: a card at index 2 goes to 1, the
// first card stays at 0. A card that is not in the layout is left alone.
void CardChrome::moveEarlier()
{
    const auto cards = m_layout.layout().cards();
    const auto found = std::find(cards.begin(), cards.end(), m_card);
    if (found == cards.end())
        return;
    const std::ptrdiff_t to = std::max<std::ptrdiff_t>(found - cards.begin() - 1, 0);
    const OverviewCard card = m_card;
    m_layout.update([card, to](const OverviewLayout &layout) { return layout.move(card, to); });
}

// Asks for the index after the current one, so a card at index 1 goes to 2. The target is not
// capped here: the last of four cards, at index 3, asks move() for 4.
void CardChrome::moveLater()
{
    const auto cards = m_layout.layout().cards();
    const auto found = std::find(cards.begin(), cards.end(), m_card);
    if (found == cards.end())
        return;
    const std::ptrdiff_t to = found - cards.begin() + 1;
    const OverviewCard card = m_card;
    m_layout.update([card, to](const OverviewLayout &layout) { return layout.move(card, to); });
}

void CardChrome::setWidth(CardWidth width)
{
    const OverviewCard card = m_card;
    m_layout.update([card, width](const OverviewLayout &layout) { return layout.setWidth(width, card); });
}

// The chart is a setting of the whole layout, so no card is passed.
void CardChrome::setChart(ChangeChart chart)
{
    m_layout.update([chart](const OverviewLayout &layout) { return layout.setChart(chart); });
}

// Only appends; the caller clears the menu first and adds the separators around this section.
void CardChrome::addChartPicker(QMenu *menu) const
{
    menu->addSection(tr("Chart"));
    // A group is exclusive by default, so ticking one chart unticks the others. As a child of the
    // menu it is found and deleted by clear().
    auto *group = new QActionGroup(menu);
    const ChangeChart current = m_layout.layout().chart();
    for (const ChangeChart chart : { ChangeChart::line, ChangeChart::bars, ChangeChart::number }) {
        QAction *action = menu->addAction(qtText(overviewcard::title(chart)));
        action->setCheckable(true);
        action->setChecked(chart == current);
        group->addAction(action);
        // The method is const because filling a menu changes nothing, but the action does change
        // the layout later. With the card as context, the connection ends when the card is
        // deleted.
        auto *self = const_cast<CardChrome *>(this);
        connect(action, &QAction::triggered, self, [self, chart] { self->setChart(chart); });
    }
}

namespace {

// QMenu::clear() removes the actions but not the groups, which are separate children and would
// pile up each time the same menu is filled again.
void clear(QMenu *menu)
{
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
}

} // namespace

void CardChrome::fillEditMenu(QMenu *menu) const
{
    clear(menu);
    auto *self = const_cast<CardChrome *>(this);
    menu->addSection(tr("Width"));
    auto *widths = new QActionGroup(menu);
    for (const auto &[width, title] : { std::pair { CardWidth::half, kHalfWidth }, { CardWidth::full, kFullWidth } }) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        // Ticks the entry that matches the current width. For a half-width card the half entry
        // compares false with false and is ticked, the full entry true with false and is not.
        action->setChecked((width == CardWidth::full) == isFullWidth());
        widths->addAction(action);
        connect(action, &QAction::triggered, self, [self, width] { self->setWidth(width); });
    }
    if (m_card == OverviewCard::change) {
        menu->addSeparator();
        addChartPicker(menu);
    }
    menu->addSeparator();
    connect(menu->addAction(tr("Hide")), &QAction::triggered, self, &CardChrome::hideCard);
}

void CardChrome::fillContextMenu(QMenu *menu) const
{
    clear(menu);
    if (m_card == OverviewCard::change) {
        addChartPicker(menu);
        menu->addSeparator();
    }
    QAction *edit = menu->addAction(tr("Edit Overview"));
    edit->setEnabled(!m_layout.isEditing() && m_jobs.isIdle());
    OverviewLayoutStore *layout = &m_layout;
    JobCenter *jobs = &m_jobs;
    // Whether a job runs is asked again at the click, since one may have started while the menu
    // was open. The function uses the store and the job center directly and not the card, so the
    // menu serves as context.
    connect(edit, &QAction::triggered, menu, [layout, jobs] { layout->beginEditing(!jobs->isIdle()); });
}

void CardChrome::showContextMenu(const QPoint &globalPosition)
{
    auto *menu = new QMenu(this);
    fillContextMenu(menu);
    // popup() returns at once, so the menu has to outlive this call and delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void CardChrome::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event->globalPos());
}

void CardChrome::mousePressEvent(QMouseEvent *event)
{
    // A press on a card is the card's, never the grid's gesture behind it.
    event->accept();
}

QStringList CardChrome::accessibleActions() const
{
    if (!m_layout.isEditing())
        return {};
    // Only the width the card does not have is offered, so the third name changes with the state.
    return { kMoveEarlier, kMoveLater, isFullWidth() ? kHalfWidth : kFullWidth, kHide };
}

// Checks the name against the current list, so a name remembered from before editing ended does
// nothing, nor does the width the card already has. That is why switching to the other width below
// always gives the width that was named.
void CardChrome::performAccessibleAction(const QString &name)
{
    if (!accessibleActions().contains(name))
        return;
    if (name == kMoveEarlier)
        moveEarlier();
    else if (name == kMoveLater)
        moveLater();
    else if (name == kHalfWidth || name == kFullWidth)
        setWidth(isFullWidth() ? CardWidth::half : CardWidth::full);
    else if (name == kHide)
        hideCard();
}

} // namespace sorvik

#include "moc_CardChrome.cpp"
