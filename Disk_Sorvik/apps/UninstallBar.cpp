#include "Disk_Sorvik/apps/UninstallBar.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/files/DeletingProgress.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace sorvik {
namespace { } // namespace

UninstallBar::UninstallBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs,
                           std::function<void()> uninstallChecked, QWidget *parent)
    : QWidget(parent)
    , m_apps(apps)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_uninstallChecked(std::move(uninstallChecked))
    , m_rows(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("apps.uninstallBar"));
    setAccessibleName(tr("Uninstall"));
    m_rows->addWidget(checkedRow());
    m_progress = new DeletingProgress(
        m_cleanup.progress(), tr("Checking the apps…"), [this] { m_cleanup.stop(); }, m_rows);
    m_rows->addWidget(m_progress);
    m_rows->addWidget(reportRow());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->addWidget(m_rows);

    for (auto signal : { &AppsStore::appsChanged, &AppsStore::checkedChanged, &AppsStore::detailsChanged })
        connect(&m_apps, signal, this, &UninstallBar::refresh);
    connect(&m_cleanup, &CleanupStore::stateChanged, this, &UninstallBar::refresh);
    connect(&m_cleanup, &CleanupStore::kindChanged, this, &UninstallBar::refresh);
    connect(&m_cleanup, &CleanupStore::uninstallsChanged, this, &UninstallBar::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &UninstallBar::refresh);
    refresh();
}

QWidget *UninstallBar::checkedRow()
{
    auto *row = new QWidget(m_rows);
    m_summary = AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, row, QStringLiteral("bar.summary"));
    m_detailsFailure = AppsLabels::make({}, TextStyle::callout, AppsLabels::Tone::secondary, row,
                                        QStringLiteral("bar.detailsFailure"));
    m_detailsFailure->setWordWrap(true);
    m_detailsFailure->setMaximumHeight(m_detailsFailure->fontMetrics().lineSpacing() * 2 + 2);
    m_uncheckAll = new BorderedButton(tr("Uncheck All"), row);
    m_uncheckAll->setObjectName(QStringLiteral("bar.uncheckAll"));
    PointerCursor::apply(m_uncheckAll);
    connect(m_uncheckAll, &QPushButton::clicked, this, [this] { m_apps.clearChecked(); });
    m_uninstall = new ProminentButton({}, row);
    m_uninstall->setObjectName(QStringLiteral("bar.uninstall"));
    connect(m_uninstall, &QPushButton::clicked, this, [this] {
        if (m_uninstallChecked)
            m_uninstallChecked();
    });

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_summary);
    lines->addWidget(m_detailsFailure);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(lines, 1);
    layout->addWidget(m_uncheckAll);
    layout->addWidget(m_uninstall);
    return row;
}

QWidget *UninstallBar::reportRow()
{
    auto *row = new QWidget(m_rows);
    m_headline =
        AppsLabels::make({}, TextStyle::headline, AppsLabels::Tone::primary, row, QStringLiteral("bar.headline"));
    m_headline->setFont(AppsLabels::font(TextStyle::headline, QFont::DemiBold));
    m_detail = AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, row, QStringLiteral("bar.detail"));
    m_detail->setWordWrap(true);
    m_failures = new QWidget(row);
    m_failureLines = new QVBoxLayout(m_failures);
    m_failureLines->setContentsMargins(0, 0, 0, 0);
    m_failureLines->setSpacing(2);
    m_done = new QPushButton(tr("Done"), row);
    m_done->setObjectName(QStringLiteral("bar.done"));
    m_done->setDefault(true);
    PointerCursor::apply(m_done);
    connect(m_done, &QPushButton::clicked, this, [this] { m_cleanup.dismissResult(); });

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_headline);
    lines->addWidget(m_detail);
    lines->addWidget(m_failures);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(lines, 1);
    layout->addWidget(m_done);
    return row;
}

UninstallBar::Row UninstallBar::row() const
{
    if (m_cleanup.kind() != CleanupStore::Kind::apps)
        return Row::checked;
    switch (m_cleanup.state().is) {
    case CleanupState::Case::running:
        return Row::progress;
    case CleanupState::Case::finished:
    case CleanupState::Case::failed:
        return Row::report;
    default:
        return Row::checked;
    }
}

void UninstallBar::refresh()
{
    const Row shown = row();
    m_rows->setCurrentIndex(int(shown));
    if (shown == Row::checked)
        refreshChecked();
    else if (shown == Row::report)
        refreshReport();
}

void UninstallBar::refreshChecked()
{
    std::uint64_t count = 0, bytes = 0;
    for (const auto &app : m_apps.apps()) {
        if (!app.system && m_apps.checked().contains(app.id())) {
            ++count;
            bytes = saturatingAdd(bytes, app.totalBytes);
        }
    }
    m_summary->setText((count == 1 ? tr("%1 app checked · %2") : tr("%1 apps checked · %2"))
                           .arg(qtText(Format::number(count)), qtText(Format::bytes(bytes))));
    const auto &failure = m_apps.detailsFailure();
    m_detailsFailure->setText(failure ? qtText(*failure) : QString());
    m_detailsFailure->setToolTip(m_detailsFailure->text());
    m_detailsFailure->setVisible(failure.has_value());
    m_uninstall->setText((count == 1 ? tr("Uninstall %1 App…") : tr("Uninstall %1 Apps…")).arg(count));
    m_uninstall->setEnabled(count > 0 && m_jobs.isIdle());
}

void UninstallBar::refreshReport()
{
    const CleanupState &state = m_cleanup.state();
    if (state.is == CleanupState::Case::finished && state.result) {
        m_headline->setText(qtText(state.result->summary()));
        const auto &results = m_cleanup.lastUninstalls();
        const std::size_t kept = UninstallResult::keptCount(results);
        // The engine's reasons are sentences: the last one's full stop ends the line too.
        QString reasons = qtText(UninstallResult::keptReasons(results));
        if (reasons.endsWith(QLatin1Char('.')))
            reasons.chop(1);
        m_detail->setText(kept == 0 ? QString() : tr("Kept %1 items: %2.").arg(kept).arg(reasons));
    } else {
        m_headline->setText(tr("Uninstall Failed"));
        m_detail->setText(qtText(state.message));
    }
    m_detail->setVisible(!m_detail->text().isEmpty());

    while (QLayoutItem *item = m_failureLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &failure : m_cleanup.uninstallFailures()) {
        QLabel *line = AppsLabels::make(tr("%1 wasn’t removed: %2").arg(appName(failure.name), qtText(failure.message)),
                                        TextStyle::callout, AppsLabels::Tone::secondary, m_failures,
                                        QStringLiteral("bar.failure"));
        line->setWordWrap(true);
        // The engine's reason may name the command that removes the app: it can be selected and copied.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_failureLines->addWidget(line);
    }
    m_failures->setVisible(!m_cleanup.uninstallFailures().empty());
}

QString UninstallBar::appName(const std::string &target) const
{
    for (const auto &app : m_apps.apps()) {
        if (AppsStore::target(app) == target)
            return qtText(app.name);
    }
    return qtText(target);
}

QStringList UninstallBar::failureLines() const
{
    QStringList lines;
    for (QLabel *line : m_failures->findChildren<QLabel *>(QStringLiteral("bar.failure"), Qt::FindDirectChildrenOnly))
        lines << line->text();
    return lines;
}

} // namespace sorvik
