/*
 * Draws a running deletion as a text, a bar and a Stop button in one row. Each latestChanged
 * signal of the progress object leads to refresh, which works out text and bar from the latest
 * event alone, so nothing is carried over from one event to the next. Stop just hands the click to
 * the callback.
 */
#include "Disk_Sorvik/files/DeletingProgress.h"

#include "Disk_Sorvik/kit/controls/PointerCursor.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace sorvik {

DeletingProgress::DeletingProgress(ScanProgress &progress, std::function<void()> stop, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_stop(new QPushButton(tr("Stop"), this))
{
    m_text->setObjectName(QStringLiteral("deleting.text"));
    m_text->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("deleting.bar"));
    m_bar->setMaximumWidth(kBarWidth);
    m_bar->setTextVisible(false);
    m_stop->setObjectName(QStringLiteral("deleting.stop"));
    PointerCursor::apply(m_stop);
    // An empty std::function throws when called, hence the test before the call.
    connect(m_stop, &QPushButton::clicked, this, [stop = std::move(stop)] {
        if (stop)
            stop();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_text);
    row->addWidget(m_bar, 1);
    row->addSpacing(12);
    row->addStretch(0);
    row->addWidget(m_stop);

    connect(&m_progress, &ScanProgress::latestChanged, this, &DeletingProgress::refresh);
    // Draws the event that is already there; the signal tells of later changes.
    refresh();
}

void DeletingProgress::refresh()
{
    const auto &event = m_progress.latest();
    const bool deleting = event && event->phase == ProgressEvent::Phase::Deleting;
    // A count the event lacks reads as 0, and a total of 0 leads to the busy bar below.
    const std::uint64_t done = deleting ? event->itemsDone.value_or(0) : 0;
    const std::uint64_t total = deleting ? event->itemsTotal.value_or(0) : 0;
    m_text->setText(
        deleting ? tr("Deleting… %1 of %2")
                       .arg(QString::fromStdString(Format::number(done)), QString::fromStdString(Format::number(total)))
                 : tr("Checking the copies…"));
    if (deleting && total > 0) {
        // A bar counts in int: large counts are scaled to thousandths.
        m_bar->setRange(0, 1000);
        // Multiplies before dividing: 3 of 10 gives 3000 / 10 = 300, where 3 / 10 first would give
        // 0. The cap keeps the value within the range when done exceeds total.
        m_bar->setValue(int(std::min<std::uint64_t>(done, total) * 1000 / total));
    } else {
        // A range of 0 to 0 turns a QProgressBar into a busy indicator.
        m_bar->setRange(0, 0);
    }
}

} // namespace sorvik
