/*
 * A view over the stores: a click or a choice sets a flag in TrashStore, reviewing or choosing,
 * and the popover and the sheet are opened in answer to the store's change signals. refresh()
 * works out the button's look from the stores as a whole and hands the same state to an open
 * review, so it can be called at any time. triggerChanged() decides separately when the listing is
 * loaded. Steps that must not overlap, such as the popover closing and the sheet opening, are
 * parted by a zero timer, which waits for the event loop.
 */
#include "Disk_Sorvik/trash/TrashButton.h"

#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/trash/TrashReview.h"
#include "Disk_Sorvik/trash/TrashReviewSheet.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/cleaning/TrashStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/Popover.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {

TrashButton::TrashButton(Stores stores, std::function<void(const std::string &)> show, QWidget *parent)
    : BorderedButton(QString(), parent)
    , m_stores(stores)
    , m_show(std::move(show))
    , m_spinner(new Spinner(Spinner::kSmall, this))
    , m_emptying(new QLabel(tr("Emptying…"), this))
{
    setObjectName(QStringLiteral("overview.trash"));
    // While emptying, the spinner and its words stand in the button's own row, so they stay in place
    // whatever size the button is given.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_emptying, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_emptying->setForegroundRole(QPalette::ButtonText);
    // The parts lie on top of the button, so they let the mouse through; otherwise a click on the
    // words would not press it. They start hidden, and refresh() shows them.
    for (QWidget *part : { static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_emptying) }) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->hide();
    }
    // Only sets the flag. reviewingChanged() opens the popover, so a review started elsewhere
    // through the store takes the same path.
    connect(this, &QPushButton::clicked, this, [this] { m_stores.trash.setReviewing(true); });
    TrashStore &trash = m_stores.trash;
    connect(&trash, &TrashStore::listingChanged, this, &TrashButton::refresh);
    connect(&trash, &TrashStore::reviewingChanged, this, &TrashButton::reviewingChanged);
    connect(&trash, &TrashStore::choosingChanged, this, &TrashButton::choosingChanged);
    connect(&m_stores.cleanup, &CleanupStore::stateChanged, this, &TrashButton::refresh);
    connect(&m_stores.cleanup, &CleanupStore::kindChanged, this, &TrashButton::refresh);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &TrashButton::triggerChanged);
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &TrashButton::triggerChanged);
    // The review enables its empty button by whether the jobs are idle, so an open popover has to
    // be fed again when that changes.
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &TrashButton::refresh);
    connect(&m_stores.scan, &ScanStore::reportChanged, this, &TrashButton::triggerChanged);
    // The Trash folders follow the mounted volumes; something may have been trashed meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        m_stores.trash.watchTrashes();
        m_stores.trash.reload();
    });
    // The signals report changes only, so the state found at construction is taken in once by
    // hand, including a review that is already under way.
    triggerChanged();
    refresh();
    if (trash.isReviewing())
        reviewingChanged();
}

TrashButton::~TrashButton()
{
    // Deleted while the members still exist, since the popover's closed handler uses m_stores.
    // Left to ~QWidget, the popover would go after them. If it is gone already, the guarded
    // pointer is null and delete does nothing.
    delete m_popover;
}

Popover *TrashButton::popover() const
{
    return m_popover;
}

TrashReview *TrashButton::review() const
{
    return m_review;
}

TrashReviewSheet *TrashButton::sheet() const
{
    return m_sheet;
}

bool TrashButton::isEmptying() const
{
    return DeletionBar::stageOf(m_stores.cleanup, CleanupStore::Kind::trash) == DeletionStage::deleting;
}

bool TrashButton::outcomePending() const
{
    return DeletionBar::showsDeletion(m_stores.cleanup, CleanupStore::Kind::trash);
}

// An empty Trash alone does not hide the button: after an emptying the count may be 0 while the
// outcome still waits to be read, and the popover hangs from this button.
bool TrashButton::isShown() const
{
    const TrashStore &trash = m_stores.trash;
    return trash.isReviewing() || trash.isChoosing() || (trash.listing() && trash.listing()->count != 0) ||
        trash.failure() || outcomePending();
}

void TrashButton::refresh()
{
    const auto &listing = m_stores.trash.listing();
    const bool emptying = isEmptying();
    const bool filled = listing && listing->count != 0;
    const QString size = filled ? qtText(Format::bytes(listing->allocatedBytes)) : QString();
    m_spinner->setVisible(emptying);
    // The label still has its old state here. Hidden and emptying, or shown and not emptying,
    // means it is about to flip, and sizeHint() depends on it, so the surrounding layout is told
    // to ask again.
    if (m_emptying->isHidden() == emptying)
        updateGeometry();
    m_emptying->setVisible(emptying);
    // Icon and text are cleared because the spinner and label take their place; the accessible
    // name is set apart so that the button keeps a name without its text.
    if (emptying) {
        setIcon(QIcon());
        setText(QString());
        setToolTip(tr("Emptying…"));
        setAccessibleName(tr("Emptying Trash"));
    } else {
        setIcon(Icons::tintedIcon("trash", Theme::ink.resolve(this)));
        setText(size);
        setToolTip(
            listing
                ? tr("Trash: %1").arg(qtText(Format::items(std::uint64_t(std::max<std::int64_t>(0, listing->count)))))
                : tr("Trash"));
        setAccessibleName(filled ? tr("Trash, %1, %2").arg(size, qtText(Format::items(std::uint64_t(listing->count))))
                                 : tr("Trash"));
    }
    // Never shown as a window of its own before it has a place in the report.
    if (parentWidget())
        setVisible(isShown());
    // Comes last so that an open review follows the same change of the stores as the button.
    showReview();
}

QSize TrashButton::sizeHint() const
{
    const QSize own = BorderedButton::sizeHint();
    // isHidden() tells whether the label itself was hidden, even while the button is not on
    // screen; isVisible() would be false then. The larger of each dimension wins: 60 by 28 and 110
    // by 20 give 110 by 28.
    return m_emptying->isHidden() ? own : own.expandedTo(layout()->sizeHint());
}

void TrashButton::changeEvent(QEvent *event)
{
    BorderedButton::changeEvent(event);
    // The symbol takes the text colour of the look now shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        refresh();
}

// Loads the listing when readiness, idleness or the scan id has changed and the engine is now
// ready with no job running. A job that ends flips free to true and causes one load; a report with
// a new scan id then causes another. A signal that leaves all three as they were does nothing.
void TrashButton::triggerChanged()
{
    const auto &report = m_stores.scan.report();
    const Trigger now { m_stores.engine.state().kind == EngineStore::State::Kind::Ready, m_stores.jobs.isIdle(),
                        report ? report->scanId : std::nullopt };
    if (m_trigger == now)
        return;
    // Stored before loading, so that a signal raised by the load finds nothing changed and stops
    // above. It starts out empty, so the constructor's call is never taken for a repeat.
    m_trigger = now;
    if (now.ready && now.free && !isEmptying())
        m_stores.trash.load();
}

void TrashButton::showReview()
{
    if (!m_review)
        return;
    TrashReview::Values values { m_stores.trash.listing(), m_stores.trash.failure(), CleanupState::idle(),
                                 m_stores.jobs.isIdle() };
    // Idle stays in place unless the outcome belongs to the Trash, so that another kind of cleanup
    // is not shown in this review.
    if (outcomePending())
        values.cleanup = m_stores.cleanup.state();
    m_review->show(std::move(values));
    // The review's pages differ in height, so the popover is fitted to the new one.
    if (m_popover)
        m_popover->adjustSize();
}

void TrashButton::reviewingChanged()
{
    refresh();
    if (!m_stores.trash.isReviewing()) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    // During an emptying the popover shows progress, so the listing is left alone until that is
    // over.
    if (!isEmptying())
        m_stores.trash.load();
    openPopover();
}

void TrashButton::openPopover()
{
    // A popover already on screen is kept, having been fed by refresh(); otherwise a new one is
    // built with a new review.
    if (m_popover && m_popover->isVisible())
        return;
    m_popover = new Popover(tr("Trash"), this);
    m_popover->setObjectName(QStringLiteral("trash.popover.frame"));
    // Closing it (a click outside, Escape) ends the review.
    connect(m_popover, &Popover::closed, this, [this] { m_stores.trash.setReviewing(false); });
    auto *column = new QVBoxLayout(m_popover);
    column->setContentsMargins(0, 0, 0, 0);
    TrashReview::Actions actions {
        .empty = [this] { empty(); },
        .stop = [this] { m_stores.cleanup.stop(); },
        .done = [this] { done(); },
        .openAccess =
            [this] {
                m_stores.access.setSheetPresented(true);
                m_stores.trash.setReviewing(false);
            },
        .show = m_show,
    };
    m_review = new TrashReview(m_stores.cleanup.progress(), std::move(actions), m_popover);
    column->addWidget(m_review);
    showReview();
    // Sized before it is placed, because the position depends on its width: with a button 90 wide
    // and a popover 320 wide, x is -230 from the button's left, so the right edges line up, four
    // pixels below the button.
    m_popover->adjustSize();
    m_popover->open(mapToGlobal(QPoint(width() - m_popover->width(), height() + 4)));
}

void TrashButton::empty()
{
    const auto &listing = m_stores.trash.listing();
    // The listing may have changed since the review was drawn, so it is checked again before
    // choosing starts.
    if (!listing || listing->count == 0)
        return;
    m_stores.trash.setReviewing(false);
    // The popover closes before the sheet opens.
    QPointer<TrashButton> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_stores.trash.setChoosing(true);
    });
}

// The review's Done button serves two cases. A pending outcome is dismissed and the reviewing flag
// left as it is; with nothing pending, Done ends the review.
void TrashButton::done()
{
    if (outcomePending())
        m_stores.cleanup.dismissResult();
    else
        m_stores.trash.setReviewing(false);
}

void TrashButton::choosingChanged()
{
    refresh();
    if (!m_stores.trash.isChoosing()) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    openSheet();
}

void TrashButton::openSheet()
{
    if (m_sheet)
        return;
    TrashStore &trash = m_stores.trash;
    // The sheet starts from a copy, or from an empty listing if none is loaded; later changes
    // reach it through listingChanged below.
    const TrashListing listing = trash.listing().value_or(TrashListing {});
    CleanupStore &cleanup = m_stores.cleanup;
    // False means the cleanup store did not take the job, and the choosing flag stays set. On
    // success the flag is cleared, which closes the sheet through choosingChanged(). The timer
    // hangs on the trash store, so it is dropped if the store goes first.
    auto onDelete = [&cleanup, &trash](std::vector<std::string> paths) {
        if (!cleanup.emptyTrash(std::move(paths)))
            return false;
        trash.setChoosing(false);
        // The popover opens once the sheet has gone, so closing the sheet does not close it again.
        QTimer::singleShot(0, &trash, [&trash] { trash.setReviewing(true); });
        return true;
    };
    m_sheet = new TrashReviewSheet(listing, TrashSelection(listing), m_stores.defaults, m_stores.jobs,
                                   m_stores.clock.now(), std::move(onDelete), window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setShow(m_show);
    connect(&trash, &TrashStore::listingChanged, m_sheet, [this] {
        if (m_sheet)
            m_sheet->listingChanged(m_stores.trash.listing());
    });
    // Covers the other ways of ending the dialog, such as cancelling. Otherwise the store would
    // still report a choice under way, and isShown() would keep the button visible.
    connect(m_sheet, &QDialog::finished, this, [this] { m_stores.trash.setChoosing(false); });
    // Returns at once, unlike exec(); the result arrives through onDelete and finished.
    m_sheet->open();
}

} // namespace sorvik

#include "moc_TrashButton.cpp"
