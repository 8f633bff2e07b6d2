/*
 * Shows a running duplicate search as a title, a bar and a Stop button. The view holds no progress
 * itself: refresh() reads the latest event and sets both title and bar from it, once at the start
 * and then through the follower. Stop only calls the function it was given.
 */
#include "Disk_Sorvik/files/SearchingView.h"

#include "Disk_Sorvik/files/ProgressFollower.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {

QString duplicatesProgressTitle(const std::optional<ProgressEvent> &latest)
{
    // The counts need both the hashing phase and a file total. A missing count of files done reads
    // as 0, as in "0 of 12".
    if (!latest || latest->phase != ProgressEvent::Phase::Hashing || !latest->filesTotal)
        return QObject::tr("Finding duplicates…");
    return QObject::tr("Comparing files… %1 of %2")
        .arg(QString::fromStdString(Format::number(latest->filesDone.value_or(0))),
             QString::fromStdString(Format::number(*latest->filesTotal)));
}

SearchingView::SearchingView(ScanProgress &progress, std::function<void()> stop, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_title(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_stop(new QPushButton(tr("Stop"), this))
{
    setObjectName(QStringLiteral("duplicates.searching"));
    m_title->setObjectName(QStringLiteral("duplicates.searching.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Typography::font(TextStyle::title3));
    m_bar->setFixedWidth(kBarWidth);
    m_bar->setTextVisible(false);
    m_stop->setObjectName(QStringLiteral("duplicates.searching.stop"));
    PointerCursor::apply(m_stop);
    // An empty function is allowed: the click then does nothing.
    connect(m_stop, &QPushButton::clicked, this, [stop = std::move(stop)] {
        if (stop)
            stop();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_stop, 0, Qt::AlignHCenter);
    column->addStretch(1);

    new ProgressFollower(
        progress, [this] { refresh(); }, this);
    refresh();
}

void SearchingView::refresh()
{
    const auto &latest = m_progress.latest();
    m_title->setText(duplicatesProgressTitle(latest));
    // Asking for a total above 0 also keeps the division below from dividing by zero.
    const bool known = latest && latest->phase == ProgressEvent::Phase::Hashing && latest->bytesTotal.value_or(0) > 0;
    // A range of 0 to 0 makes Qt show a busy bar without a value.
    if (!known)
        return m_bar->setRange(0, 0);
    // Bytes run past what an int holds: the bar counts in thousandths.
    const std::uint64_t total = *latest->bytesTotal;
    // Capped at the total, so the value cannot pass the bar's 1000.
    const std::uint64_t read = std::min(latest->bytesRead.value_or(0), total);
    m_bar->setRange(0, 1000);
    // Divided as doubles, since whole numbers would give 0 until the end: 3 of 8 bytes gives 375.
    m_bar->setValue(static_cast<int>(static_cast<double>(read) / static_cast<double>(total) * 1000));
}

} // namespace sorvik

#include "moc_SearchingView.cpp"
