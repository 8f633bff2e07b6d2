#include "Disk_Sorvik/files/SearchBar.h"

#include "Disk_Sorvik/files/SearchStates.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr std::size_t kNamesListed = 5;

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

QPushButton *button(const QString &title, const QString &name, QWidget *parent)
{
    auto *made = new QPushButton(title, parent);
    made->setObjectName(name);
    PointerCursor::apply(made);
    return made;
}

bool deleting(const std::optional<ProgressEvent> &event)
{
    return event && event->phase == ProgressEvent::Phase::Deleting;
}

} // namespace

SearchBar::SearchBar(SearchStore &search, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
{
    setObjectName(QStringLiteral("search.bar"));
    setAccessibleName(QStringLiteral("Selection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 12);
    m_rows = new QStackedLayout;
    outer->addLayout(m_rows);
    m_rows->addWidget(buildSelectionRow());
    m_rows->addWidget(buildProgressRow());
    m_rows->addWidget(buildResultRow());

    connect(&m_search, &SearchStore::changed, this, &SearchBar::refresh);
    connect(&m_cleanup, &CleanupStore::stateChanged, this, &SearchBar::refresh);
    connect(&m_cleanup, &CleanupStore::kindChanged, this, &SearchBar::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &SearchBar::refresh);
    connect(&m_cleanup.progress(), &ScanProgress::latestChanged, this, &SearchBar::refreshProgress);
    refresh();
}

QWidget *SearchBar::buildSelectionRow()
{
    auto *row = new QWidget(this);
    auto *layout = rowLayout(row);
    m_summary = search::textLabel({}, TextStyle::body, true, row);
    m_summary->setObjectName(QStringLiteral("search.selectionSummary"));
    layout->addWidget(m_summary);
    layout->addStretch(1);
    layout->addSpacing(12);
    m_deselect = button(QStringLiteral("Deselect All"), QStringLiteral("search.deselectAll"), row);
    m_delete = new ProminentButton(QStringLiteral("Delete…"), row);
    m_delete->setObjectName(QStringLiteral("search.delete"));
    layout->addWidget(m_deselect);
    layout->addWidget(m_delete);
    connect(m_deselect, &QPushButton::clicked, this, [this] { m_search.clearChecked(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    return row;
}

QWidget *SearchBar::buildProgressRow()
{
    auto *row = new QWidget(this);
    auto *layout = rowLayout(row);
    m_progressText = search::textLabel({}, TextStyle::body, false, row);
    m_progressText->setObjectName(QStringLiteral("search.progressText"));
    m_progressBar = new QProgressBar(row);
    m_progressBar->setMaximumWidth(240);
    m_progressBar->setTextVisible(false);
    m_stop = button(QStringLiteral("Stop"), QStringLiteral("search.stop"), row);
    layout->addWidget(m_progressText);
    layout->addWidget(m_progressBar, 1);
    layout->addStretch(1);
    layout->addSpacing(12);
    layout->addWidget(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_cleanup.stop(); });
    return row;
}

QWidget *SearchBar::buildResultRow()
{
    auto *row = new QWidget(this);
    auto *layout = rowLayout(row);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_headline = search::textLabel({}, TextStyle::headline, false, row);
    m_headline->setObjectName(QStringLiteral("search.headline"));
    m_detail = search::textLabel({}, TextStyle::body, true, row);
    m_detail->setObjectName(QStringLiteral("search.detail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    m_done = button(QStringLiteral("Done"), QStringLiteral("search.done"), row);
    layout->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, [this] { m_cleanup.dismissResult(); });
    return row;
}

SearchBar::Row SearchBar::row() const
{
    if (m_cleanup.kind() != CleanupStore::Kind::search)
        return Row::selection;
    switch (m_cleanup.state().is) {
    case CleanupState::Case::running:
        return Row::progress;
    case CleanupState::Case::finished:
    case CleanupState::Case::failed:
        return Row::result;
    case CleanupState::Case::idle:
        break;
    }
    return Row::selection;
}

void SearchBar::refresh()
{
    const auto items = m_search.checkedItems();
    m_summary->setText(
        fromStd(Format::number(items.size()) + " selected \u00B7 " + Format::bytes(m_search.checkedBytes())));
    const bool usable = !items.empty() && m_jobs.isIdle();
    m_deselect->setEnabled(usable);
    m_delete->setEnabled(usable);

    const CleanupState &state = m_cleanup.state();
    if (state.is == CleanupState::Case::finished && state.result) {
        m_headline->setText(fromStd(state.result->summary()));
        const auto note = state.result->inUseNote("delete again");
        m_detail->setText(note ? fromStd(*note) : QString());
        m_detail->setVisible(note.has_value());
    } else if (state.is == CleanupState::Case::failed) {
        m_headline->setText(QStringLiteral("Delete Failed"));
        m_detail->setText(fromStd(state.message));
        m_detail->setVisible(true);
    }
    m_rows->setCurrentIndex(static_cast<int>(row()));
    refreshProgress();
}

void SearchBar::refreshProgress()
{
    const auto &latest = m_cleanup.progress().latest();
    m_progressText->setText(progressText(latest));
    const std::uint64_t done = deleting(latest) ? latest->itemsDone.value_or(0) : 0;
    const std::uint64_t total = deleting(latest) ? latest->itemsTotal.value_or(0) : 0;
    if (total == 0) {
        m_progressBar->setRange(0, 0);
        return;
    }
    // Scaled to the bar's int range; the fraction is what matters.
    m_progressBar->setRange(0, 10'000);
    m_progressBar->setValue(int(10'000.0 * double(std::min(done, total)) / double(total)));
}

QString SearchBar::progressText(const std::optional<ProgressEvent> &event)
{
    if (!deleting(event))
        return QStringLiteral("Checking the items…");
    return QStringLiteral("Deleting… %1 of %2")
        .arg(QString::number(event->itemsDone.value_or(0)), QString::number(event->itemsTotal.value_or(0)));
}

QString SearchBar::confirmTitle(std::uint64_t count, std::uint64_t bytes)
{
    return fromStd("Delete " + Format::number(count) + " item" + (count == 1 ? "" : "s") + " (" + Format::bytes(bytes) +
                   ")?");
}

QString SearchBar::confirmText(const std::vector<std::string> &names)
{
    QStringList lines;
    for (std::size_t i = 0; i < std::min(names.size(), kNamesListed); ++i)
        lines << fromStd(names[i]);
    if (names.size() > kNamesListed)
        lines << fromStd("and " + Format::number(names.size() - kNamesListed) + " others");
    lines << QStringLiteral("They won’t go to the Trash. This can’t be undone.");
    return lines.join(QLatin1Char('\n'));
}

QWidget *SearchBar::confirmDelete()
{
    const auto items = m_search.checkedItems();
    if (items.empty())
        return nullptr;
    std::vector<std::string> names;
    for (const auto &hit : items)
        names.push_back(hit.name.display);
    QPointer<SearchStore> search(&m_search);
    return ConfirmAlert::present(this, confirmTitle(items.size(), m_search.checkedBytes()), confirmText(names),
                                 QStringLiteral("Delete"), [search] {
                                     if (search)
                                         search->deleteChecked();
                                 });
}

} // namespace sorvik
