/*
 * Switches a page's bottom bar between three stacked widgets according to the cleanup store's
 * state. Store and job signals lead to storesChanged(), which drops a refusal and calls refresh();
 * that works out the stage, updates the widgets and then turns the stack. The stack is indexed by
 * the numeric value of DeletionStage, so the widgets' order must match the enum. A derived page
 * has to call setTickedRow() and then refresh() before the bar is right.
 */
#include "Disk_Sorvik/frame/DeletionBar.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/records/CleanupNotes.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/states/DeleteOutcome.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvik {

// Does not refresh: refreshOwn() is pure virtual and the page's part does not exist yet. The
// progress takes its words from m_words, which is initialised earlier, because the parameter has
// been moved from.
DeletionBar::DeletionBar(CleanupStore &cleanup, JobCenter &jobs, CleanupStore::Kind kind, Words words, QWidget *parent)
    : QWidget(parent)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_kind(kind)
    , m_words(std::move(words))
    , m_stages(new QStackedLayout)
    , m_progress(new DeletingProgress(
          cleanup.progress(), m_words.progress, [&cleanup] { cleanup.stop(); }, this))
    , m_outcome(new DeleteOutcome([&cleanup] { cleanup.dismissResult(); }, this))
{
    // The page's row goes before these two, in the order of the stages.
    m_stages->addWidget(m_progress);
    m_stages->addWidget(m_outcome);
    m_progress->followQuit(jobs);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(20, 12, 20, 12);
    frame->addLayout(m_stages);

    connect(&cleanup, &CleanupStore::stateChanged, this, &DeletionBar::storesChanged);
    connect(&cleanup, &CleanupStore::kindChanged, this, &DeletionBar::storesChanged);
    connect(&jobs, &JobCenter::runningChanged, this, &DeletionBar::storesChanged);
}

void DeletionBar::setTickedRow(QWidget *row)
{
    // Going in at index 0 pushes the progress to 1 and the outcome to 2, the values of their
    // stages.
    m_stages->insertWidget(static_cast<int>(DeletionStage::ticked), row);
}

void DeletionBar::storesChanged()
{
    // Cleared before the redraw, so that refreshOwn() already sees refused() as false.
    m_refused = false;
    refresh();
}

void DeletionBar::setRefused()
{
    m_refused = true;
    refresh();
}

DeletionStage DeletionBar::stageOf(const CleanupStore &cleanup, CleanupStore::Kind kind)
{
    const CleanupState &state = cleanup.state();
    // A deletion of another kind leaves this page at its ticked row, even while it runs.
    if (cleanup.kind() != kind || state.is == CleanupState::Case::idle)
        return DeletionStage::ticked;
    return state.is == CleanupState::Case::running ? DeletionStage::deleting : DeletionStage::outcome;
}

void DeletionBar::refresh()
{
    const CleanupState &state = m_cleanup.state();
    m_stage = stageOf(m_cleanup, m_kind);

    // Runs after m_stage is set, so the page can rely on stage() here.
    refreshOwn();
    if (m_stage == DeletionStage::deleting) {
        m_progress->refresh();
    } else if (m_stage == DeletionStage::outcome) {
        const Outcome ended = outcomeOf(state);
        m_outcome->setOutcome(ended.title, ended.note);
    }
    m_stages->setCurrentIndex(static_cast<int>(m_stage));
}

DeletionBar::Words DeletionBar::cleanWords()
{
    return { .progress = { .waiting = tr("Checking what’s safe…"), .counting = tr("Cleaning… %1 of %2") },
             .failed = tr("Clean Failed"),
             .again = "clean again" };
}

DeletionBar::Outcome DeletionBar::endedAs(const CleanupState &state, const Words &words)
{
    // A finished state without a result falls through to the failed words.
    if (state.is == CleanupState::Case::finished && state.result) {
        const auto note = CleanupNotes::kept(*state.result, words.again);
        return { qtText(state.result->summary()), note ? qtText(*note) : QString() };
    }
    return { words.failed, qtText(state.message) };
}

DeletionBar::Outcome DeletionBar::outcomeOf(const CleanupState &state) const
{
    return endedAs(state, m_words);
}

} // namespace sorvik

#include "moc_DeletionBar.cpp"
