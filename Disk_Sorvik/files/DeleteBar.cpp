#include "Disk_Sorvik/files/DeleteBar.h"

#include "Disk_Sorvik/files/DeleteOutcome.h"
#include "Disk_Sorvik/files/DeletingProgress.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace sorvik {
namespace {

using Keep = DuplicateSelection::Keep;

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// The note under a finished deletion: the copies kept because no other copy was left, then the apps
// that held files, in that order.
QString outcomeNote(const CleanupResult &result)
{
    QStringList parts;
    for (const auto &part : { result.keptCopiesNote(), result.inUseNote("delete again") }) {
        if (part)
            parts << text(*part);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

DeleteBar::DeleteBar(DuplicatesStore &duplicates, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : QWidget(parent)
    , m_duplicates(duplicates)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_faces(new QStackedLayout)
    , m_summary(new QLabel)
    , m_select(new QPushButton(tr("Select")))
    , m_delete(new ProminentButton)
    , m_progress(new DeletingProgress(cleanup.progress(), tr("Checking the copies…"), [&cleanup] { cleanup.stop(); }))
    , m_outcome(new DeleteOutcome([&cleanup] { cleanup.dismissResult(); }))
{
    setObjectName(QStringLiteral("duplicates.bar"));
    setAccessibleName(tr("Delete copies"));

    m_summary->setObjectName(QStringLiteral("duplicates.bar.summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(Typography::font(TextStyle::body));
    m_summary->setForegroundRole(QPalette::PlaceholderText);

    m_select->setObjectName(QStringLiteral("duplicates.bar.select"));
    PointerCursor::apply(m_select);
    auto *menu = new QMenu(m_select);
    m_keepNewest = menu->addAction(tr("Keep Newest"), this, [this] { m_duplicates.keep(Keep::newest); });
    m_keepOldest = menu->addAction(tr("Keep Oldest"), this, [this] { m_duplicates.keep(Keep::oldest); });
    menu->addSeparator();
    m_deselectAll = menu->addAction(tr("Deselect All"), this, [this] { m_duplicates.clearSelection(); });
    m_select->setMenu(menu);

    m_delete->setObjectName(QStringLiteral("duplicates.bar.delete"));
    connect(m_delete, &QPushButton::clicked, this, &DeleteBar::confirmDelete);

    auto *selection = new QWidget;
    auto *row = new QHBoxLayout(selection);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_summary);
    row->addStretch(1);
    row->addWidget(m_select);
    row->addWidget(m_delete);

    m_faces->addWidget(selection);
    m_faces->addWidget(m_progress);
    m_faces->addWidget(m_outcome);
    m_faces->addWidget(new QWidget);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(20, 12, 20, 12);
    frame->addLayout(m_faces);

    const auto changed = [this] {
        m_refused = false;
        refresh();
    };
    connect(&duplicates, &DuplicatesStore::selectionChanged, this, changed);
    connect(&duplicates, &DuplicatesStore::resultChanged, this, changed);
    connect(&cleanup, &CleanupStore::stateChanged, this, changed);
    connect(&cleanup, &CleanupStore::kindChanged, this, changed);
    connect(&jobs, &JobCenter::runningChanged, this, changed);
    refresh();
}

QString DeleteBar::deleteTitle(std::size_t count, std::uint64_t bytes)
{
    if (count == 0)
        return tr("Delete Copies");
    const QString copies = count == 1 ? tr("1 Copy") : text(Format::number(count)) + tr(" Copies");
    return tr("Delete %1 (%2)").arg(copies, text(Format::bytes(bytes)));
}

void DeleteBar::showFace(Face face)
{
    m_face = face;
    m_faces->setCurrentIndex(static_cast<int>(face));
}

void DeleteBar::refresh()
{
    const auto &state = m_cleanup.state();
    if (m_cleanup.kind() == CleanupStore::Kind::duplicates && state.is != CleanupState::Case::idle) {
        if (state.is == CleanupState::Case::running) {
            m_progress->refresh();
            return showFace(Face::progress);
        }
        if (state.is == CleanupState::Case::finished && state.result)
            m_outcome->setOutcome(text(state.result->summary()), outcomeNote(*state.result));
        else
            m_outcome->setOutcome(tr("Delete Failed"), text(state.message));
        return showFace(Face::outcome);
    }
    if (!m_duplicates.result())
        return showFace(Face::empty);
    refreshSelection();
    showFace(Face::selection);
}

void DeleteBar::refreshSelection()
{
    const DuplicatesResult &result = *m_duplicates.result();
    const DuplicateSelection &selection = m_duplicates.selection();
    const std::size_t count = selection.tickCount(result);
    const std::uint64_t freed = selection.freedBytes(result);

    if (m_refused)
        m_summary->setText(tr("Finish the running task first."));
    else if (count > 0)
        m_summary->setText(tr("%1 selected").arg(text(Format::copies(count))));
    else
        m_summary->setText(
            tr("%1 · %2 in extra copies")
                .arg(text(Format::sets(result.groups.size())), text(Format::bytes(result.reclaimableBytes))));

    const bool deleting = m_jobs.running() == JobCenter::Job::Cleanup;
    m_select->setEnabled(!deleting);
    m_deselectAll->setEnabled(count > 0);
    m_delete->setText(deleteTitle(count, freed));
    m_delete->setEnabled(count > 0 && m_jobs.isIdle());
}

void DeleteBar::confirmDelete()
{
    if (!m_duplicates.result())
        return;
    const auto &result = *m_duplicates.result();
    const auto &selection = m_duplicates.selection();
    const QString title = deleteTitle(selection.tickCount(result), selection.freedBytes(result));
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
    if (m_duplicates.deleteChecked() || m_cleanup.canStart())
        return;
    m_refused = true;
    refresh();
}

} // namespace sorvik
