/*
 * Lists the items of the large-files store's preview and sends the user's choices back to that
 * store. Data flows one way: each change of the store makes refresh() discard all rows and build
 * them again, while pick() and open() only write to the store or the navigation. The choice
 * between files and folders lives in the store's filters, not in the card, so the picker is set
 * from them on each refresh.
 */
#include "Disk_Sorvik/overview/cards/LargestCard.h"

#include "Disk_Sorvik/overview/HiddenWhileEditing.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "Disk_Sorvik/overview/cards/CardDivider.h"
#include "Disk_Sorvik/overview/cards/CardPicker.h"
#include "Disk_Sorvik/overview/cards/LargestRow.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {

LargestCard::LargestCard(LargeFilesStore &store, NavigationModel &navigation, const EditingFlag &editing,
                         std::string home, QWidget *parent)
    : CardFrame(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_home(std::move(home))
    , m_picker(new CardPicker(
          { tr("Files"), tr("Folders") }, tr("Largest"), QStringLiteral("overview.largest.kind"), editing,
          [this](int position) { pick(position); }, this))
    , m_message(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, this))
    , m_spinner(new Spinner(Spinner::kSmall, this))
    , m_rowsLayout(new QVBoxLayout)
    , m_showAll(new BorderedButton(tr("Show All"), this))
{
    setObjectName(QStringLiteral("overview.largest"));
    setAccessibleName(tr("Largest"));
    content()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(OverviewText::make(tr("Largest"), TextStyle::headline, OverviewText::Tone::primary, this));
    header->addStretch(1);
    header->addSpacing(8);
    header->addWidget(m_picker);
    content()->addLayout(header);

    m_message->setObjectName(QStringLiteral("overview.largest.message"));
    m_message->setWordWrap(true);
    content()->addWidget(m_message);
    content()->addWidget(m_spinner, 0, Qt::AlignLeft);
    m_rowsLayout->setSpacing(0);
    // The rows' layout was made without a parent; adding it here hands it to the card's content
    // layout.
    content()->addLayout(m_rowsLayout);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_showAll->setObjectName(QStringLiteral("overview.largest.showAll"));
    HiddenWhileEditing::apply(m_showAll, editing);
    connect(m_showAll, &QPushButton::clicked, this, [this] { m_navigation.setSelection(SidebarItem::largeFiles); });
    footer->addWidget(m_showAll);
    content()->addLayout(footer);

    connect(&m_store, &LargeFilesStore::changed, this, &LargestCard::refresh);
    // Draws what the store already holds, since the signal reports only later changes.
    refresh();
}

void LargestCard::clearRows()
{
    // A row may be the sender of the click that led here: it goes once the click has returned.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // Taking an item out of the layout leaves its widget a child of the card, so it is hidden
        // at once and not left painted until its deletion. widget() is used unchecked: only
        // widgets may be added to this layout.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt() passes the layout item to the caller, and deleting it does not delete the
        // widget.
        delete item;
    }
    m_rows.clear();
    m_dividers = 0;
}

// A failure wins over a preview, even one that has items. With neither, only the spinner shows; an
// empty preview gets a sentence worded for files or folders. The rows are cleared before any of
// the returns, so old ones never stand beside a message.
void LargestCard::refresh()
{
    const bool folders = m_store.filters().folders;
    m_picker->setSelected(folders ? 1 : 0);
    clearRows();
    const auto &failure = m_store.previewFailure();
    const auto &preview = m_store.preview();
    m_spinner->setVisible(!failure && !preview);
    if (failure || (preview && preview->items.empty())) {
        m_message->setText(failure ? qtText(*failure) : folders ? tr("No folders to list.") : tr("No files to list."));
        m_message->setVisible(true);
        return;
    }
    m_message->setVisible(false);
    if (!preview)
        return;
    // The list is not empty here, as that case has returned above, so back() is valid. The last
    // path marks where no divider follows: three items with different paths get two dividers.
    const std::string &last = preview->items.back().path.display;
    for (const LargeItem &item : preview->items) {
        auto *row = new LargestRow(item, m_home, this);
        connect(row, &LargestRow::clicked, this, [this, row] { open(row); });
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
        if (item.path.display != last) {
            m_rowsLayout->addWidget(new CardDivider(this));
            ++m_dividers;
        }
    }
}

void LargestCard::pick(int position)
{
    LargeFilters filters = m_store.filters();
    filters.folders = position == 1;
    // Picking the kind that is already set writes nothing, so it causes no needless store change
    // and no rebuild of the rows.
    if (filters != m_store.filters())
        m_store.setFilters(filters);
}

void LargestCard::open(LargestRow *row)
{
    // The row goes with the store's next change; keep what it showed.
    const LargeItem item = row->item();
    // The store is told of the item before the page is selected, so the request is in place when
    // the page comes up. The row must not be used after this call.
    m_store.showItem(item, m_store.filters().folders);
    m_navigation.setSelection(SidebarItem::largeFiles);
}

// Made without a parent, so the caller takes ownership by placing the card.
QWidget *largestCard(CardContext &context)
{
    return new LargestCard(context.stores.largeFiles, context.stores.navigation, context.editing,
                           ScanScope::homeDirectory());
}

} // namespace sorvik

#include "moc_LargestCard.cpp"
