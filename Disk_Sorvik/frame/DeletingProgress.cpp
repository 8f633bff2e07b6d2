/*
 * Turns the latest progress event into a status text and a bar, and passes clicks on Stop to the
 * callback it was given. The constructor lays the same widgets out in one of two shapes, then lets
 * a ProgressTicker call refresh(), which reads the event afresh, so no progress is stored here.
 * Text and bar share one test: without a deleting event or counting words, the text waits and the
 * bar stays busy.
 */
#include "Disk_Sorvik/frame/DeletingProgress.h"

#include "Disk_Sorvik/frame/ProgressTicker.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace sorvik {
namespace {

bool isDeleting(const std::optional<ProgressEvent> &event)
{
    return event && event->phase == ProgressEvent::Phase::Deleting;
}

} // namespace

DeletingProgress::Words DeletingProgress::deleting(const QString &waiting)
{
    // The placeholders stay in the translated text until statusText() fills in the counts.
    return { waiting, tr("Deleting… %1 of %2") };
}

QString DeletingProgress::statusText(const Words &words, const std::optional<ProgressEvent> &latest, bool withFreed)
{
    // Covers three cases: no event yet, an event of another phase, and a page that gave no
    // counting words.
    if (!isDeleting(latest) || words.counting.isEmpty())
        return words.waiting;
    // Each arg() fills the lowest placeholder left, so done must come before total: 3 and 10 give
    // "3 of 10".
    const QString counted = words.counting.arg(latest->itemsDone.value_or(0)).arg(latest->itemsTotal.value_or(0));
    const std::uint64_t freed = latest->bytesFreed.value_or(0);
    if (freed == 0 || !withFreed)
        return counted;
    // Both values go into one arg() call, which replaces them in a single pass, so a percent sign
    // inside the counted text is not taken for a placeholder.
    return tr("%1 · %2 freed").arg(counted, qtText(Format::bytes(freed)));
}

DeletingProgress::DeletingProgress(ScanProgress &progress, Words words, std::function<void()> stop, QWidget *parent,
                                   Shape shape)
    : QWidget(parent)
    , m_progress(progress)
    , m_words(std::move(words))
    , m_shape(shape)
    , m_status(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_stop(shape == Shape::card ? new BorderedButton(tr("Stop"), this) : new QPushButton(tr("Stop"), this))
    , m_quitNote(OverviewText::make(tr("Disk Sorvik quits when the deletion ends."), TextStyle::callout,
                                    OverviewText::Tone::secondary, this))
{
    m_quitNote->setObjectName(QStringLiteral("deleting.quitNote"));
    // Stays hidden unless followQuit() finds that the app is to quit.
    m_quitNote->hide();
    m_status->setObjectName(QStringLiteral("deleting.status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Typography::font(shape == Shape::card ? TextStyle::headline : TextStyle::body));
    m_bar->setObjectName(QStringLiteral("deleting.bar"));
    m_bar->setTextVisible(false);
    m_stop->setObjectName(QStringLiteral("deleting.stop"));
    PointerCursor::apply(m_stop);
    // The callback may be empty, and calling an empty std::function throws, hence the test.
    connect(m_stop, &QPushButton::clicked, this, [stop = std::move(stop)] {
        if (stop)
            stop();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (shape == Shape::card) {
        m_bar->setMaximumHeight(6);
        m_lines = new QVBoxLayout;
        m_lines->setSpacing(6);
        m_lines->addWidget(m_status);
        m_lines->addWidget(m_bar);
        m_lines->addWidget(m_quitNote);
        row->setSpacing(16);
        row->addLayout(m_lines, 1);
        row->addSpacing(12);
        row->addWidget(m_stop);
    } else {
        m_bar->setMaximumWidth(kBarWidth);
        row->setSpacing(12);
        row->addWidget(m_status);
        // The bar grows up to its width; what is left stands between it and Stop.
        row->addWidget(m_bar, 1);
        row->addWidget(m_quitNote);
        row->addStretch(1);
        row->addWidget(m_stop);
    }

    connect(new ProgressTicker(progress, this), &ProgressTicker::due, this, &DeletingProgress::refresh);
    refresh();
}

void DeletingProgress::addLine(QWidget *line)
{
    // The column exists just in the card shape; in the line shape m_lines stays null, so call this
    // on cards alone.
    m_lines->addWidget(line);
}

void DeletingProgress::followQuit(const JobCenter &jobs)
{
    const auto show = [this, &jobs] {
        m_quitNote->setVisible(jobs.quitsAfterJob());
    };
    // With this as the context object, the connection ends when either side is destroyed, so the
    // captured references are not used after that.
    connect(&jobs, &JobCenter::quitsAfterJobChanged, this, show);
    show();
}

void DeletingProgress::refresh()
{
    const auto &latest = m_progress.latest();
    // The line shape adds the bytes freed; a card leaves them to a line of its own.
    m_status->setText(statusText(m_words, latest, m_shape == Shape::line));
    const bool counted = isDeleting(latest) && !m_words.counting.isEmpty();
    const std::uint64_t done = counted ? latest->itemsDone.value_or(0) : 0;
    const std::uint64_t total = counted ? latest->itemsTotal.value_or(0) : 0;
    // Until the first item ends the count stands still, however much it frees: the bar stays busy.
    if (total > 0 && done > 0) {
        // QProgressBar counts in int: large counts are scaled down to keep their ratio.
        const std::uint64_t scale = std::max<std::uint64_t>(1, total / std::numeric_limits<int>::max() + 1);
        // Range and value are divided by the same scale. A total of 5,000,000,000 gives
        // 5,000,000,000 / 2,147,483,647 + 1 = 3, so the range ends at 1,666,666,666; small totals
        // keep scale 1. A done count above the total is cut to it, which fills the bar.
        m_bar->setRange(0, static_cast<int>(total / scale));
        m_bar->setValue(static_cast<int>(std::min(done, total) / scale));
    } else {
        // An empty range makes QProgressBar show its busy animation instead of a share done.
        m_bar->setRange(0, 0);
    }
}

} // namespace sorvik

#include "moc_DeletingProgress.cpp"
