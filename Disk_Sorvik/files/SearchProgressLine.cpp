/*
 * Puts a spinner, a title and a Stop button on one row and rewrites the title from the latest
 * progress. A ProgressFollower decides when to do so, and Stop only calls the function it was
 * given.
 */
#include "Disk_Sorvik/files/SearchProgressLine.h"

#include "Disk_Sorvik/files/ProgressFollower.h"
#include "Disk_Sorvik/files/ScanStateViews.h"
#include "Disk_Sorvik/files/SearchingView.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace sorvik {

SearchProgressLine::SearchProgressLine(ScanProgress &progress, std::function<void()> stop, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_title(new QLabel(this))
    , m_stop(new QPushButton(tr("Stop"), this))
{
    setObjectName(QStringLiteral("duplicates.searchingAgain"));
    m_title->setObjectName(QStringLiteral("duplicates.searchingAgain.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Typography::font(TextStyle::body));
    m_stop->setObjectName(QStringLiteral("duplicates.searchingAgain.stop"));
    PointerCursor::apply(m_stop);
    // The function moves into the connection and lives as long as that does; with an empty one the
    // button does nothing.
    connect(m_stop, &QPushButton::clicked, this, [stop = std::move(stop)] {
        if (stop)
            stop();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);
    // busy() returns a widget without a parent; adding it to this widget's layout gives it one.
    row->addWidget(ScanStateViews::busy(14));
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_stop);

    const auto refresh = [this] {
        m_title->setText(duplicatesProgressTitle(m_progress.latest()));
    };
    // As a child of this widget the follower is deleted with it, which the refresh needs because
    // it captures this.
    new ProgressFollower(progress, refresh, this);
    // The follower waits for an event, so the first title is set here.
    refresh();
}

} // namespace sorvik

#include "moc_SearchProgressLine.cpp"
