/*
 * Sums up the ticked copies and starts their deletion. Both store signals lead to storesChanged(),
 * and refreshOwn() sets the summary, the delete title and the enabled states from the store's
 * current result and selection, of which the bar keeps no copy. The delete button goes through
 * confirmDelete() and its alert to deleteConfirmed(), which asks the store to delete whatever is
 * ticked by then.
 */
#include "Disk_Sorvik/files/DeleteBar.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

using Keep = DuplicateSelection::Keep;

} // namespace

DeleteBar::DeleteBar(DuplicatesStore &duplicates, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : DeletionBar(cleanup, jobs, CleanupStore::Kind::duplicates,
                  { .progress = DeletingProgress::deleting(tr("Checking the copies…")), .failed = tr("Delete Failed") },
                  parent)
    , m_duplicates(duplicates)
    , m_selection(new QWidget)
    , m_summary(new QLabel)
    , m_select(new PullDownButton)
    , m_delete(new ProminentButton)
{
    setObjectName(QStringLiteral("duplicates.bar"));
    setAccessibleName(tr("Delete copies"));

    m_summary->setObjectName(QStringLiteral("duplicates.bar.summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(Typography::font(TextStyle::body));
    m_summary->setForegroundRole(QPalette::PlaceholderText);

    m_select->setObjectName(QStringLiteral("duplicates.bar.select"));
    m_select->setText(tr("Select"));
    // With the button as parent, the menu is destroyed along with it.
    auto *menu = new QMenu(m_select);
    m_keepNewest = menu->addAction(tr("Keep Newest"), this, [this] { m_duplicates.keep(Keep::newest); });
    m_keepOldest = menu->addAction(tr("Keep Oldest"), this, [this] { m_duplicates.keep(Keep::oldest); });
    menu->addSeparator();
    m_deselectAll = menu->addAction(tr("Deselect All"), this, [this] { m_duplicates.clearSelection(); });
    m_select->setMenu(menu);

    m_delete->setObjectName(QStringLiteral("duplicates.bar.delete"));
    connect(m_delete, &QPushButton::clicked, this, &DeleteBar::confirmDelete);

    // Without an answer the row stands empty.
    auto *row = new QHBoxLayout(m_selection);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_summary);
    row->addStretch(1);
    row->addWidget(m_select);
    row->addWidget(m_delete);
    // An outer widget goes to the base class and refreshOwn() hides only the inner one, so the two
    // visibilities don't interfere.
    auto *ticked = new QWidget;
    auto *frame = new QVBoxLayout(ticked);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_selection);
    setTickedRow(ticked);

    connect(&duplicates, &DuplicatesStore::selectionChanged, this, &DeleteBar::storesChanged);
    connect(&duplicates, &DuplicatesStore::resultChanged, this, &DeleteBar::storesChanged);
    // Called at the end of this constructor because the widgets must exist, and because a virtual
    // call from the base constructor would not reach refreshOwn() here.
    refresh();
}

// Names both the button and the question in the alert, so the two are worded alike. With a count
// of 0 the bytes are ignored.
QString DeleteBar::deleteTitle(std::size_t count, std::uint64_t bytes)
{
    if (count == 0)
        return tr("Delete Copies");
    const QString copies = qtText(CountText::of(count, "Copy", "Copies"));
    // Both values go into one arg() call, so a percent sign in the first cannot be taken for a
    // placeholder of the second.
    return tr("Delete %1 (%2)").arg(copies, qtText(Format::bytes(bytes)));
}

void DeleteBar::refreshOwn()
{
    // Without a result the row is hidden and the method returns before the optional is read.
    m_selection->setVisible(m_duplicates.result().has_value());
    if (!m_duplicates.result())
        return;
    const DuplicatesResult &result = *m_duplicates.result();
    const DuplicateSelection &selection = m_duplicates.selection();
    const std::size_t count = selection.tickCount(result);
    const std::uint64_t freed = selection.freedBytes(result);

    // A refusal comes before the counts, since it explains why a confirmed deletion did not start
    // although the ticks are still there.
    if (refused())
        m_summary->setText(tr("Finish the running task first."));
    else if (count > 0)
        m_summary->setText(tr("%1 selected").arg(qtText(Format::copies(count))));
    else
        m_summary->setText(
            tr("%1 · %2 in extra copies")
                .arg(qtText(Format::sets(result.groups.size())), qtText(Format::bytes(result.reclaimableBytes))));

    const bool deleting = jobs().running() == JobCenter::Job::Cleanup;
    // Selecting is blocked only by a cleanup, while deleting needs every job to be finished.
    // During another job copies can thus be ticked ahead of time.
    m_select->setEnabled(!deleting);
    m_deselectAll->setEnabled(count > 0);
    m_delete->setText(deleteTitle(count, freed));
    m_delete->setEnabled(count > 0 && jobs().isIdle());
}

void DeleteBar::confirmDelete()
{
    // The method is public and can be called without a result, so it checks for one itself.
    if (!m_duplicates.result())
        return;
    const auto &result = *m_duplicates.result();
    const auto &selection = m_duplicates.selection();
    // The title is fixed when the alert opens; later changes to the ticks don't alter it.
    const QString title = deleteTitle(selection.tickCount(result), selection.freedBytes(result));
    // The answer comes later, when the bar may already be destroyed; the pointer is then null and
    // nothing happens.
    QPointer<DeleteBar> self(this);
    ConfirmAlert::present(
        this, title + QLatin1Char('?'),
        tr("One copy of each file stays. Deleted copies don’t go to the Trash. This can’t be undone."), tr("Delete"),
        [self] {
            if (self)
                self->deleteConfirmed();
        });
}

void DeleteBar::deleteConfirmed()
{
    // Another task may have started while the alert was up: the ticks stay and the bar says why.
    if (m_duplicates.deleteChecked() || cleanup().canStart())
        return;
    // Reached only when no deletion started and the cleanup store cannot start one now. If it
    // could, the method has already returned without a message.
    setRefused();
}

} // namespace sorvik

#include "moc_DeleteBar.cpp"
