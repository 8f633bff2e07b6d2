/*
 * Shows what is ticked, asks before cleaning and hands the confirmed findings to the area's store.
 * One snapshot runs through the whole path: confirm() takes it, the alert names its numbers and
 * start() passes the same one on. The base class DeletionBar supplies the stage and the progress
 * display; this class adds the ticked row and extends the outcome text. Changes in the store lead
 * to a refresh.
 */
#include "Disk_Sorvik/devdata/FindingsCleanBar.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/devdata/CleanConfirmation.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace sorvik {
namespace {

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

} // namespace

FindingsCleanBar::FindingsCleanBar(FindingsAreaStore &store, JobCenter &jobs, const QString &identifier,
                                   QWidget *parent)
    : DeletionBar(store.cleanup(), jobs, store.kind(), cleanWords(), parent)
    , m_store(store)
{
    setObjectName(identifier + QStringLiteral(".cleanBar"));
    setAccessibleName(QStringLiteral("Clean"));
    // The row comes before the first refresh(), because refreshOwn() uses its labels and button
    // without checking for null.
    setTickedRow(buildSelection());
    progress()->bar()->setAccessibleName(QStringLiteral("Cleaning"));

    connect(&store, &FindingsAreaStore::changed, this, &FindingsCleanBar::refresh);
    refresh();
}

QWidget *FindingsCleanBar::buildSelection()
{
    auto *row = new QWidget;
    auto *layout = rowLayout(row);
    m_summary = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    // Stays hidden until start() is turned down by the store.
    m_refusal = &(new ThemedLabel({}, TextStyle::callout, Theme::attention))->wrapping();
    m_refusal->hide();
    m_clean = new ProminentButton;
    m_clean->setObjectName(QStringLiteral("findings.clean"));
    connect(m_clean, &QPushButton::clicked, this, &FindingsCleanBar::confirm);
    layout->addWidget(m_summary);
    layout->addWidget(m_refusal, 1);
    layout->addStretch();
    layout->addWidget(m_clean);
    return row;
}

QString FindingsCleanBar::summary(std::uint64_t count, std::uint64_t bytes)
{
    return qtText(Format::items(count) + " selected \u00B7 " + Format::bytes(bytes));
}

QString FindingsCleanBar::buttonTitle(std::uint64_t count, std::uint64_t bytes)
{
    return qtText("Clean " + CleanConfirmation::itemsTitle(count) + " (" + Format::bytes(bytes) + ")");
}

void FindingsCleanBar::refreshOwn()
{
    const FindingsAreaStore::Snapshot ticked = m_store.snapshot();
    m_summary->showText(summary(ticked.count, ticked.bytes));
    m_clean->setText(buttonTitle(ticked.count, ticked.bytes));
    // Cleaning needs at least one ticked finding and no running job.
    m_clean->setEnabled(ticked.count > 0 && jobs().isIdle());
    // While findings can still be ticked the refusal survives refreshes, so the user has time to
    // read it; it goes once the bar moves to another stage.
    if (stage() != DeletionStage::ticked)
        m_refusal->hide();
}

// Takes the base outcome and adds the state's message to it. A base note "A" and a message "B"
// become "A B"; without a base note the text is just "B". States other than a finished one with a
// result pass unchanged.
DeletionBar::Outcome FindingsCleanBar::outcomeOf(const CleanupState &state) const
{
    Outcome outcome = DeletionBar::outcomeOf(state);
    // A step after the deletion that failed is told too, so a finished clean never hides it.
    if (state.is == CleanupState::Case::finished && state.result && !state.message.empty())
        outcome.note =
            outcome.note.isEmpty() ? qtText(state.message) : outcome.note + QLatin1Char(' ') + qtText(state.message);
    return outcome;
}

QMessageBox *FindingsCleanBar::confirm()
{
    // What the alert names is what gets deleted, whatever a rescan changes while it is open.
    const FindingsAreaStore::Snapshot snapshot = m_store.snapshot();
    // With nothing ticked no alert opens, so callers must expect a null pointer.
    if (snapshot.count == 0)
        return nullptr;
    const CleanConfirmation words = CleanConfirmation::make(snapshot.count, snapshot.bytes, snapshot.keeps);
    // The answer comes through the callback, which holds its own copy of the snapshot. The bar may
    // be gone by then, hence the QPointer.
    QMessageBox *box = ConfirmAlert::present(this, qtText(words.title), qtText(words.message), qtText(words.action),
                                             [self = QPointer<FindingsCleanBar>(this), snapshot] {
                                                 if (self)
                                                     self->start(snapshot);
                                             });
    if (words.caution)
        box->setIcon(QMessageBox::Critical);
    return box;
}

// The store can still refuse after the user agreed, since a job may have started while the alert
// was open. The refusal then appears in the ticked row and the ticks are not touched here, so the
// user can press Clean again.
void FindingsCleanBar::start(const FindingsAreaStore::Snapshot &snapshot)
{
    if (m_store.clean(snapshot))
        return;
    m_refusal->showText(
        QStringLiteral("The clean couldn\u2019t start: another task is running. Try again when it ends."));
    m_refusal->show();
}

} // namespace sorvik

#include "moc_FindingsCleanBar.cpp"
