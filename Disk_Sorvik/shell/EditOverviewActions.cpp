#include "Disk_Sorvik/shell/EditOverviewActions.h"

#include "Disk_Sorvik/overview/cards/CardRegistry.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace sorvik {

EditOverviewActions::EditOverviewActions(OverviewLayoutStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_addCard(new PullDownButton(this))
    , m_reset(new QPushButton(tr("Reset to Default"), this))
    , m_done(new ProminentButton(tr("Done"), this))
{
    m_addCard->setObjectName(QStringLiteral("addCard"));
    m_addCard->setText(tr("Add Card"));
    m_addCard->setToolTip(tr("Show a hidden card again"));
    m_addCard->setMenu(new QMenu(m_addCard));
    m_reset->setObjectName(QStringLiteral("resetLayout"));
    m_reset->setToolTip(tr("Show every card in its original place"));
    m_done->setObjectName(QStringLiteral("doneEditing"));
    PointerCursor::apply(m_reset);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_addCard);
    layout->addWidget(m_reset);
    layout->addWidget(m_done);

    connect(m_reset, &QPushButton::clicked, this, &EditOverviewActions::confirmReset);
    connect(m_done, &QPushButton::clicked, this, [this] { m_store.endEditing(); });
    // Return ends editing; a shortcut of a hidden widget does not fire, so it holds only while shown.
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_done, &QPushButton::click);
    connect(&m_store, &OverviewLayoutStore::layoutChanged, this, &EditOverviewActions::refresh);
    refresh();
}

void EditOverviewActions::changeEvent(QEvent *event)
{
    // Also sent while the base class is being set up, before the controls exist.
    if (event->type() == QEvent::PaletteChange && m_done)
        refresh();
    QWidget::changeEvent(event);
}

void EditOverviewActions::refresh()
{
    m_addCard->setIcon(Icons::tintedIcon("plus", Theme::ink.resolve(this)));
    QMenu *menu = m_addCard->menu();
    menu->clear();
    // Only cards the app can show: a card it has no view for would come back as nothing.
    std::vector<OverviewCard> hidden;
    for (const OverviewCard card : m_store.layout().hiddenCards())
        if (CardRegistry::has(card))
            hidden.push_back(card);
    for (const OverviewCard card : hidden) {
        const auto title = overviewcard::title(card);
        menu->addAction(QString::fromUtf8(title.data(), qsizetype(title.size())), this,
                        [this, card] { m_store.update([card](const OverviewLayout &l) { return l.show(card); }); });
    }
    m_addCard->setEnabled(!hidden.empty());
}

void EditOverviewActions::confirmReset()
{
    // The store outlives this row, which editing's end may close while the alert is up.
    ConfirmAlert::present(this, tr("Reset Overview?"), tr("Shows every card in its original place."), tr("Reset"),
                          [store = &m_store] { store->reset(); });
}

} // namespace sorvik

#include "moc_EditOverviewActions.cpp"
