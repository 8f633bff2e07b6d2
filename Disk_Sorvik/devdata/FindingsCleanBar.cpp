#include "Disk_Sorvik/devdata/FindingsCleanBar.h"

#include "Disk_Sorvik/maintenance/ThemedLabel.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/devdata/CleanConfirmation.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

} // namespace

FindingsCleanBar::FindingsCleanBar(FindingsAreaStore &store, JobCenter &jobs, const QString &identifier,
                                   QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_jobs(jobs)
{
    setObjectName(identifier + QStringLiteral(".cleanBar"));
    setAccessibleName(QStringLiteral("Clean"));
    auto *margins = new QVBoxLayout(this);
    margins->setContentsMargins(20, 12, 20, 12);
    m_rows = new QStackedLayout;
    margins->addLayout(m_rows);
    m_rows->addWidget(buildSelection());
    m_rows->addWidget(buildProgress());
    m_rows->addWidget(buildReport());

    CleanupStore &cleanup = store.cleanup();
    connect(&store, &FindingsAreaStore::changed, this, &FindingsCleanBar::refresh);
    connect(&cleanup, &CleanupStore::stateChanged, this, &FindingsCleanBar::refresh);
    connect(&cleanup, &CleanupStore::kindChanged, this, &FindingsCleanBar::refresh);
    connect(&cleanup.progress(), &ScanProgress::latestChanged, this, &FindingsCleanBar::refreshProgress);
    connect(&jobs, &JobCenter::runningChanged, this, &FindingsCleanBar::refresh);
    refresh();
}

QWidget *FindingsCleanBar::buildSelection()
{
    auto *row = new QWidget;
    auto *layout = rowLayout(row);
    m_summary = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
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

QWidget *FindingsCleanBar::buildProgress()
{
    auto *row = new QWidget;
    auto *layout = rowLayout(row);
    m_progressText = new ThemedLabel({}, TextStyle::body, Theme::ink);
    m_bar = new QProgressBar;
    m_bar->setMaximumWidth(240);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Cleaning"));
    m_stop = new QPushButton(QStringLiteral("Stop"));
    m_stop->setObjectName(QStringLiteral("findings.stop"));
    PointerCursor::apply(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_store.cleanup().stop(); });
    layout->addWidget(m_progressText);
    layout->addWidget(m_bar, 1);
    layout->addStretch();
    layout->addWidget(m_stop);
    return row;
}

QWidget *FindingsCleanBar::buildReport()
{
    auto *row = new QWidget;
    auto *layout = rowLayout(row);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_headline = new ThemedLabel({}, TextStyle::headline, Theme::ink);
    m_detail = &(new ThemedLabel({}, TextStyle::body, Theme::inkSecondary))->wrapping();
    column->addWidget(m_headline);
    column->addWidget(m_detail);
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("findings.done"));
    PointerCursor::apply(m_done);
    connect(m_done, &QPushButton::clicked, this, [this] { m_store.cleanup().dismissResult(); });
    layout->addLayout(column, 1);
    layout->addWidget(m_done);
    return row;
}

QString FindingsCleanBar::summary(std::uint64_t count, std::uint64_t bytes)
{
    return text(Format::items(count) + " selected \u00B7 " + Format::bytes(bytes));
}

QString FindingsCleanBar::buttonTitle(std::uint64_t count, std::uint64_t bytes)
{
    return text("Clean " + CleanConfirmation::itemsTitle(count) + " (" + Format::bytes(bytes) + ")");
}

QString FindingsCleanBar::progressText(const std::optional<ProgressEvent> &event)
{
    if (!event || event->phase != ProgressEvent::Phase::Deleting)
        return QStringLiteral("Checking what\u2019s safe\u2026");
    return QStringLiteral("Cleaning\u2026 %1 of %2")
        .arg(event->itemsDone.value_or(0))
        .arg(event->itemsTotal.value_or(0));
}

FindingsCleanBar::Row FindingsCleanBar::row() const
{
    const CleanupStore &cleanup = m_store.cleanup();
    if (cleanup.kind() != m_store.kind())
        return Row::selection;
    switch (cleanup.state().is) {
    case CleanupState::Case::running:
        return Row::progress;
    case CleanupState::Case::finished:
    case CleanupState::Case::failed:
        return Row::report;
    case CleanupState::Case::idle:
        break;
    }
    return Row::selection;
}

void FindingsCleanBar::refresh()
{
    const FindingsAreaStore::Snapshot ticked = m_store.snapshot();
    m_summary->showText(summary(ticked.count, ticked.bytes));
    m_clean->setText(buttonTitle(ticked.count, ticked.bytes));
    m_clean->setEnabled(ticked.count > 0 && m_jobs.isIdle());
    const Row shown = row();
    m_rows->setCurrentIndex(static_cast<int>(shown));
    if (shown != Row::selection)
        m_refusal->hide();
    if (shown == Row::progress)
        refreshProgress();
    if (shown != Row::report)
        return;
    const CleanupState &state = m_store.cleanup().state();
    if (state.is == CleanupState::Case::failed) {
        m_headline->showText(QStringLiteral("Clean Failed"));
        m_detail->showText(text(state.message));
        m_detail->show();
        return;
    }
    m_headline->showText(state.result ? text(state.result->summary()) : QString());
    std::optional<std::string> note = state.result ? state.result->inUseNote("clean again") : std::nullopt;
    // A step after the deletion that failed is told too, so a finished clean never hides it.
    if (!state.message.empty())
        note = note ? *note + " " + state.message : state.message;
    m_detail->setVisible(note.has_value());
    m_detail->showText(note ? text(*note) : QString());
}

void FindingsCleanBar::refreshProgress()
{
    const std::optional<ProgressEvent> &event = m_store.cleanup().progress().latest();
    m_progressText->showText(progressText(event));
    const bool counted = event && event->phase == ProgressEvent::Phase::Deleting && event->itemsTotal.value_or(0) > 0;
    if (!counted) {
        m_bar->setRange(0, 0);
        return;
    }
    const auto total = static_cast<int>(std::min<std::uint64_t>(*event->itemsTotal, INT_MAX));
    m_bar->setRange(0, total);
    m_bar->setValue(static_cast<int>(std::min<std::uint64_t>(event->itemsDone.value_or(0), total)));
}

QMessageBox *FindingsCleanBar::confirm()
{
    // What the alert names is what gets deleted, whatever a rescan changes while it is open.
    const FindingsAreaStore::Snapshot snapshot = m_store.snapshot();
    if (snapshot.count == 0)
        return nullptr;
    const CleanConfirmation words = CleanConfirmation::make(snapshot.count, snapshot.bytes, snapshot.keeps);
    QMessageBox *box = ConfirmAlert::present(this, text(words.title), text(words.message), text(words.action),
                                             [self = QPointer<FindingsCleanBar>(this), snapshot] {
                                                 if (self)
                                                     self->start(snapshot);
                                             });
    if (words.caution)
        box->setIcon(QMessageBox::Critical);
    return box;
}

void FindingsCleanBar::start(const FindingsAreaStore::Snapshot &snapshot)
{
    if (m_store.clean(snapshot))
        return;
    m_refusal->showText(
        QStringLiteral("The clean couldn\u2019t start: another task is running. Try again when it ends."));
    m_refusal->show();
}

} // namespace sorvik
