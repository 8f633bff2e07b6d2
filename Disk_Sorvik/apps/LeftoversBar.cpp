/*
 * Offers the deletion of the checked leftovers, on top of the progress and outcome handling of
 * DeletionBar. The store's signals refresh the summary and the buttons, which are enabled only
 * with something checked and no job running. Delete takes a copy of the checked groups, names them
 * in an alert and hands that same copy to the store once confirmed. If the store refuses because
 * of another job, a notice appears and stays until the jobs are idle.
 */
#include "Disk_Sorvik/apps/LeftoversBar.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/FileActions.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace sorvik {
namespace {

// The alert lists at most this many bundle ids and counts the rest, so its height stays bounded.
constexpr std::size_t kNamedGroups = 5;

QString appsCount(std::uint64_t count)
{
    return qtText(CountText::of(count, "app", "apps"));
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

} // namespace

LeftoversBar::LeftoversBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : DeletionBar(cleanup, jobs, CleanupStore::Kind::leftovers,
                  { .progress = { .waiting = tr("Deleting…"), .counting = {} }, .failed = tr("Delete Failed") }, parent)
    , m_apps(apps)
{
    setObjectName(QStringLiteral("leftovers.bar"));
    setAccessibleName(tr("Delete leftovers"));
    // Has to come before the connections and the refresh below, since offerRow creates the labels
    // and buttons they work on.
    setTickedRow(offerRow());

    connect(&m_apps, &AppsStore::leftoversChanged, this, &LeftoversBar::refresh);
    connect(&m_apps, &AppsStore::checkedLeftoversChanged, this, &LeftoversBar::refresh);
    // Written as this->jobs() because the constructor's parameter of the same name hides the
    // accessor inside the lambda.
    connect(&jobs, &JobCenter::runningChanged, this, [this] {
        // A refusal's notice is news only until the job that caused it ends.
        if (this->jobs().isIdle())
            m_notice->hide();
    });
    refresh();
}

// Holds as long as something is checked or a leftovers deletion still has something to show, so
// the bar does not vanish with its progress or outcome when the checks are gone. Being static, it
// can be asked before a bar exists.
bool LeftoversBar::isWanted(const AppsStore &apps, const CleanupStore &cleanup)
{
    return !apps.checkedLeftovers().empty() || showsDeletion(cleanup, CleanupStore::Kind::leftovers);
}

QWidget *LeftoversBar::offerRow()
{
    auto *row = new QWidget;
    m_summary = AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, row, QStringLiteral("bar.summary"));
    m_notice = AppsLabels::make(tr("Finish the running task first."), TextStyle::callout, AppsLabels::Tone::secondary,
                                row, QStringLiteral("bar.notice"));
    // Hidden until confirmDelete's callback reports a refusal.
    m_notice->hide();
    m_showInFiles = new BorderedButton(tr("Show in Files"), row);
    m_showInFiles->setObjectName(QStringLiteral("bar.showInFiles"));
    PointerCursor::apply(m_showInFiles);
    connect(m_showInFiles, &QPushButton::clicked, this, &LeftoversBar::reveal);
    m_delete = new ProminentButton(tr("Delete…"), row);
    m_delete->setObjectName(QStringLiteral("bar.delete"));
    connect(m_delete, &QPushButton::clicked, this, &LeftoversBar::confirmDelete);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_summary);
    lines->addWidget(m_notice);
    QHBoxLayout *layout = rowLayout(row);
    // The stretch gives all spare width to the text, which keeps both buttons at the trailing
    // edge.
    layout->addLayout(lines, 1);
    layout->addWidget(m_showInFiles);
    layout->addWidget(m_delete);
    return row;
}

void LeftoversBar::refreshOwn()
{
    const auto groups = m_apps.checkedLeftoverGroups();
    std::uint64_t bytes = 0;
    // The sum stops at the largest value instead of wrapping round to a small one. It counts what
    // each group offers, not the group's whole size.
    for (const auto &group : groups)
        bytes = saturatingAdd(bytes, group.offeredBytes());
    // Both texts go into one arg call, so a percent sign in the first is not taken for a place
    // marker.
    m_summary->setText(tr("%1 checked · %2").arg(appsCount(groups.size()), qtText(Format::bytes(bytes))));
    const bool enabled = !groups.empty() && jobs().isIdle();
    m_showInFiles->setEnabled(enabled);
    m_delete->setEnabled(enabled);
}

QString LeftoversBar::confirmationTitle(std::size_t groups, std::uint64_t bytes)
{
    return tr("Delete the leftovers of %1 (%2)?").arg(appsCount(groups), qtText(Format::bytes(bytes)));
}

// One bundle id per line, then the count of the rest, then the warning. Seven groups give five
// names and a line for the other 2; exactly five give no count line.
QString LeftoversBar::confirmationMessage(const std::vector<DeletedAppLeftovers::Group> &groups)
{
    QStringList lines;
    for (std::size_t i = 0; i < groups.size() && i < kNamedGroups; ++i)
        lines << qtText(groups[i].bundleId);
    if (groups.size() > kNamedGroups)
        lines << tr("and %1").arg(qtText(CountText::of(groups.size() - kNamedGroups, "other", "others")));
    lines << tr("Disk Sorvik checks each again before deleting. They won’t go to the Trash. This can’t be undone.");
    return lines.join(QLatin1Char('\n'));
}

// Returns the alert, or null when nothing is checked and so nothing is asked.
QMessageBox *LeftoversBar::confirmDelete()
{
    // What the confirmation names is what gets deleted, whatever a reload changes while it is open.
    const auto groups = m_apps.checkedLeftoverGroups();
    if (groups.empty())
        return nullptr;
    // The alert belongs to the window and may outlive this bar; the store outlives both.
    return ConfirmAlert::present(this, confirmationTitle(groups.size(), m_apps.checkedLeftoverBytes()),
                                 confirmationMessage(groups), tr("Delete"),
                                 [bar = QPointer<LeftoversBar>(this), &apps = m_apps, groups] {
                                     // The groups were copied into the callback, and apps refers
                                     // to the store itself, so the deletion can start even if the
                                     // bar is gone; the guarded pointer is then null and only the
                                     // notice is skipped.
                                     const bool started = apps.deleteLeftovers(groups);
                                     // A list that could not be written shows as a failed deletion;
                                     // anything else was a job in the way.
                                     if (!started && bar && bar->stage() != DeletionStage::outcome)
                                         bar->m_notice->show();
                                 });
}

// Gathers the offered items of all checked groups into one list for a single request; items the
// deletion would leave are not among them.
void LeftoversBar::reveal() const
{
    QStringList paths;
    for (const auto &group : m_apps.checkedLeftoverGroups()) {
        for (const auto &item : group.offeredItems())
            paths << qtText(item.path.display);
    }
    FileActions::desktop().showInFiles(paths);
}

} // namespace sorvik

#include "moc_LeftoversBar.cpp"
