/*
 * Turns the state of several stores into one row at a time: an offer to clean, the progress of a
 * running clean, or its outcome. A changed state, total or job leads to refresh(), which first
 * picks the row and then derives texts, visibility and enabled buttons from it; progress events
 * update the progress view alone. The buttons, the category menu and a pending link all meet in
 * present(), which opens the review sheet. The sheet gets two callbacks, one that loads the
 * findings and one that hands the reviewed paths to the cleanup store, so the card itself deletes
 * nothing.
 */
#include "Disk_Sorvik/overview/cards/CleanCard.h"

#include "Disk_Sorvik/frame/DeletingProgress.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "Disk_Sorvik/review/CleanReviewSheet.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/states/DeleteOutcome.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The limit of ten seconds that goes to the overview store with each load the review sheet asks
// for.
constexpr std::chrono::milliseconds kFindingsTimeout { 10'000 };

} // namespace

// Members are initialised in the header's order, which puts m_offer before the labels and buttons
// parented to it, and m_progress before m_freed. The stores and the editing flag are held by
// reference, so they must outlive the card.
CleanCard::CleanCard(Stores stores, const EditingFlag &editing, std::string home, QWidget *parent)
    : CardFrame(parent)
    , m_stores(stores)
    , m_editing(editing)
    , m_home(std::move(home))
    , m_offer(new QWidget(this))
    , m_title((new TextLabel(QString(), TextStyle::headline, TextLabel::Tone::primary, m_offer)))
    , m_detail((new TextLabel(QString(), TextStyle::body, TextLabel::Tone::secondary, m_offer))->wrapping())
    , m_cleanOnly(new PullDownButton(m_offer))
    , m_clean(new ProminentButton(QString(), m_offer))
    , m_review(new BorderedButton(tr("Review…"), m_offer))
    , m_progress(new DeletingProgress(
          stores.cleanup.progress(), DeletionBar::cleanWords().progress, [this] { m_stores.cleanup.stop(); }, this,
          DeletingProgress::Shape::card))
    , m_freed(new TextLabel(QString(), TextStyle::callout, TextLabel::Tone::secondary, m_progress))
    , m_outcome(new DeleteOutcome([this] { m_stores.cleanup.dismissResult(); }, this, DeleteOutcome::Shape::card))
{
    setObjectName(QStringLiteral("overview.clean"));
    m_title->setObjectName(QStringLiteral("overview.clean.title"));
    m_detail->setObjectName(QStringLiteral("overview.clean.detail"));
    m_progress->setObjectName(QStringLiteral("overview.cleaning"));
    m_progress->addLine(m_freed);
    m_progress->followQuit(stores.jobs);
    m_outcome->setObjectName(QStringLiteral("overview.cleanResult"));
    m_cleanOnly->setText(tr("Clean Only"));
    m_cleanOnly->setObjectName(QStringLiteral("overview.cleanOnly"));
    // The menu is made once and belongs to its button. fillCleanOnly() uses it without a null
    // check and swaps only its entries.
    m_cleanOnly->setMenu(new QMenu(m_cleanOnly));
    // Both of the safe row's buttons are large controls, side by side at one height.
    m_cleanOnly->setFixedHeight(m_clean->sizeHint().height());
    m_clean->setObjectName(QStringLiteral("overview.clean.button"));
    m_review->setObjectName(QStringLiteral("overview.clean.review"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    auto *row = new QHBoxLayout(m_offer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    for (QWidget *control : std::initializer_list<QWidget *> { m_cleanOnly, m_clean, m_review })
        controls->addWidget(control);
    row->addLayout(controls);
    content()->setContentsMargins(16, 16, 16, 16);
    // The three views share one layout; refresh() shows at most one of them, and a hidden widget
    // takes no room.
    for (QWidget *shown : std::initializer_list<QWidget *> { m_offer, m_progress, m_outcome })
        content()->addWidget(shown);

    connect(&m_editing, &EditingFlag::changed, this, [this] { refresh(); });
    connect(m_clean, &QPushButton::clicked, this, [this] { openReview(); });
    connect(m_review, &QPushButton::clicked, this, [this] { openReview(); });
    CleanupStore &cleanup = m_stores.cleanup;
    connect(&cleanup, &CleanupStore::stateChanged, this, &CleanCard::refresh);
    connect(&cleanup, &CleanupStore::kindChanged, this, &CleanCard::refresh);
    connect(&cleanup.progress(), &ScanProgress::latestChanged, this, &CleanCard::refreshProgress);
    connect(&m_stores.overview, &OverviewStore::changed, this, &CleanCard::safeChanged);
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &CleanCard::refresh);
    connect(&m_stores.navigation, &NavigationModel::pendingCleanChanged, this, &CleanCard::followLink);
    // The signals report later changes only, so the total the store may already hold is read here
    // once.
    safeChanged();
}

CleanReviewSheet *CleanCard::sheet() const
{
    return m_sheet;
}

QPushButton *CleanCard::doneButton() const
{
    return m_outcome->doneButton();
}

QPushButton *CleanCard::stopButton() const
{
    return m_progress->stopButton();
}

QProgressBar *CleanCard::progressBar() const
{
    return m_progress->bar();
}

// Reads the text from the view that the current row shows, since m_title is emptied while a clean
// runs or its outcome stands.
QString CleanCard::title() const
{
    if (m_row == Row::cleaning)
        return m_progress->status()->text();
    if (m_row == Row::result)
        return m_outcome->title()->text();
    return m_title->text();
}

// Asks isHidden() instead of isVisible(): a label counts as shown unless it was hidden itself,
// even while the window is not on screen yet.
QString CleanCard::detail() const
{
    if (m_row == Row::result)
        return m_outcome->note()->isHidden() ? QString() : m_outcome->note()->text();
    if (m_row == Row::cleaning)
        return {};
    return m_detail->isHidden() ? QString() : m_detail->text();
}

void CleanCard::safeChanged()
{
    // The categories are asked for once per safe total, when there is something to clean.
    const auto &safe = m_stores.overview.safe();
    // m_safe is set before the categories are requested, so a change signal raised by that request
    // finds an equal total and does not ask again. It must also be current before refresh(),
    // because chooseRow() reads it.
    if (!m_safeSeen || safe != m_safe) {
        m_safeSeen = true;
        m_safe = safe;
        if (m_safe && m_safe->count > 0)
            m_stores.overview.loadSafeCategories();
    }
    refresh();
}

// The order of the tests is the priority: an outcome or a running safe clean wins over any offer,
// so a new total cannot push it away. The excluded row needs a known safe total of zero: 0 safe
// and 3 excluded items give Row::excluded, while an unknown total with 3 excluded gives Row::none.
void CleanCard::chooseRow()
{
    const auto &excluded = m_stores.overview.excluded();
    const DeletionStage stage = DeletionBar::stageOf(m_stores.cleanup, CleanupStore::Kind::safe);
    if (stage == DeletionStage::outcome)
        m_row = Row::result;
    else if (stage == DeletionStage::deleting)
        m_row = Row::cleaning;
    else if (m_safe && m_safe->count > 0)
        m_row = Row::safe;
    else if (m_safe && excluded && excluded->count > 0)
        m_row = Row::excluded;
    else
        m_row = Row::none;
}

void CleanCard::fillCleanOnly()
{
    QMenu *menu = m_cleanOnly->menu();
    menu->clear();
    const auto &categories = m_stores.overview.safeCategories();
    // Visibility is settled before the early return below, so the button also goes away when the
    // list vanishes or shrinks to one category, where a choice would offer no more than Clean.
    m_cleanOnly->setVisible(m_row == Row::safe && categories && categories->size() > 1 && !m_editing.isOn());
    if (!categories || categories->size() < 2)
        return;
    for (const auto &category : *categories) {
        QAction *entry = menu->addAction(qtText(category.label + " — " + Format::bytes(category.bytes) + "…"));
        entry->setObjectName(qtText(category.id));
        // The category is captured by value, so the entry still works after the store has replaced
        // its list.
        connect(entry, &QAction::triggered, this, [this, category] { openReview(category); });
    }
}

// The row is chosen first because everything after it depends on m_row. Title and detail stay
// empty for the rows that bring their own view. Editing hides the buttons, while a running job
// only disables them.
void CleanCard::refresh()
{
    chooseRow();
    const bool idle = m_stores.jobs.isIdle();
    QString title;
    QString detail;
    if (m_row == Row::safe) {
        title = tr("Safe to Clean");
        detail = qtText(Format::items(m_safe->count) + ": caches, logs, build output, and old versions.");
        m_clean->setText(qtText("Clean " + Format::bytes(m_safe->allocatedBytes) + "…"));
    } else if (m_row == Row::excluded) {
        title = tr("Safe to Clean");
        detail = qtText(Format::items(m_stores.overview.excluded()->count) + " excluded from cleaning.");
    } else if (m_row == Row::result) {
        // The outcome is worded anew from the cleanup store's state on each refresh; the card
        // keeps no copy.
        const DeletionBar::Outcome ended = DeletionBar::endedAs(m_stores.cleanup.state(), DeletionBar::cleanWords());
        m_outcome->setOutcome(ended.title, ended.note);
    } else if (m_row == Row::cleaning) {
        refreshProgress();
    }
    m_title->setText(title);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_offer->setVisible(m_row == Row::safe || m_row == Row::excluded);
    m_progress->setVisible(m_row == Row::cleaning);
    m_outcome->setVisible(m_row == Row::result);
    m_clean->setVisible(m_row == Row::safe && !m_editing.isOn());
    m_review->setVisible(m_row == Row::excluded && !m_editing.isOn());
    fillCleanOnly();
    for (QWidget *control : std::initializer_list<QWidget *> { m_cleanOnly, m_clean, m_review })
        control->setEnabled(idle);
    showRow();
    // A link that arrived before the safe total was known, or while a deletion was showing, was
    // left pending; this tries it again now that the state may have changed.
    followLink();
}

// The card follows every event at once, not at the bars' pace.
void CleanCard::refreshProgress()
{
    m_progress->refresh();
    // There may be no event yet, or one without a freed size; both read as zero bytes.
    const auto &latest = m_stores.cleanup.progress().latest();
    m_freed->setText(qtText(Format::bytes(latest ? latest->bytesFreed.value_or(0) : 0) + " freed"));
}

// A card without a parent is not shown, since show() would open it as a window of its own.
void CleanCard::showRow()
{
    // With nothing safe and nothing excluded the card draws nothing and takes no room where it stands.
    if (m_row == Row::none)
        hide();
    else if (isHidden() && parentWidget())
        show();
}

void CleanCard::openReview()
{
    present({}, std::nullopt, std::nullopt);
}

void CleanCard::openReview(const WidgetSummary::CleanCategory &category)
{
    // Choosing one category means skipping the others: with a, b and c on offer, choosing b skips
    // a and c. The id and label go along to tell the sheet what it is limited to.
    std::set<std::string> skipping;
    if (const auto &categories = m_stores.overview.safeCategories())
        for (const auto &other : *categories)
            if (other.id != category.id)
                skipping.insert(other.id);
    present(std::move(skipping), category.id, category.label);
}

void CleanCard::followLink()
{
    NavigationModel &navigation = m_stores.navigation;
    // Returning here or at the next test keeps the link pending, so a later refresh() can still
    // carry it out.
    if (!navigation.pendingClean() || !m_safe)
        return;
    if (DeletionBar::showsDeletion(m_stores.cleanup, CleanupStore::Kind::safe))
        return;
    // The flag is lowered before anything opens, so a change signal that leads back here finds no
    // pending link. From this point the link is used up, even if no sheet opens.
    navigation.setPendingClean(false);
    auto skipping = navigation.takePendingCleanSkip();
    const auto &excluded = m_stores.overview.excluded();
    // Excluded items count too, because the review can bring them back: 0 safe and 3 excluded
    // still open the sheet. With nothing at all, or while a job runs, the link is dropped instead
    // of opening a sheet at some later moment.
    const std::uint64_t all = m_safe->count + (excluded ? excluded->count : 0);
    if (all == 0 || !m_stores.jobs.isIdle())
        return;
    present(std::move(skipping), std::nullopt, std::nullopt);
}

void CleanCard::present(std::set<std::string> skipping, std::optional<std::string> onlyCategory,
                        std::optional<std::string> onlyTitle)
{
    // One sheet at a time: a second request while one is open is ignored.
    if (m_sheet)
        return;
    OverviewStore &overview = m_stores.overview;
    CleanupStore &cleanup = m_stores.cleanup;
    // Both callbacks capture the stores and not the card, because the sheet belongs to the window
    // and may outlive the card.
    auto load = [&overview](std::function<void(QueryResult<SafeFindings>)> done) {
        overview.safeFindings(kFindingsTimeout, std::move(done));
    };
    auto clean = [&cleanup](std::vector<std::string> paths, std::vector<std::string> exclude,
                            std::vector<std::string> include) {
        cleanup.applyReview(std::move(paths), std::move(exclude), std::move(include));
    };
    CleanReviewSheet::Scope scope { std::move(skipping), std::move(onlyCategory), std::move(onlyTitle) };
    m_sheet =
        new CleanReviewSheet(m_stores.jobs, std::move(scope), std::move(load), std::move(clean), m_home, window());
    // Closing deletes the sheet, which empties the QPointer m_sheet and lets the next request
    // through.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

// The card is returned without a parent; the caller has to place it in one, and until then
// showRow() keeps it from showing.
QWidget *cleanCard(CardContext &context)
{
    OverviewStores &stores = context.stores;
    return new CleanCard({ stores.cleanup, stores.overview, stores.jobs, stores.navigation }, context.editing,
                         ScanScope::homeDirectory());
}

} // namespace sorvik

#include "moc_CleanCard.cpp"
