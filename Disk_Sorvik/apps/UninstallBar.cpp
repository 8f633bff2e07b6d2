/*
 * Fills the shared deletion bar with what is particular to uninstalling: a row for the checked
 * apps, and lines for the apps that could not be removed. Changes in the apps store or in the list
 * of uninstalls lead to refresh(), and refreshOwn() then updates only the part that belongs to the
 * current stage. The Uninstall button deletes nothing itself but calls the function given to the
 * constructor. Counts, sizes and failures are read from the stores each time and not kept here.
 */
#include "Disk_Sorvik/apps/UninstallBar.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/states/DeleteOutcome.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {

UninstallBar::UninstallBar(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs,
                           std::function<void()> uninstallChecked, QWidget *parent)
    : DeletionBar(
          cleanup, jobs, CleanupStore::Kind::apps,
          { .progress = DeletingProgress::deleting(tr("Checking the apps…")), .failed = tr("Uninstall Failed") },
          parent)
    , m_apps(apps)
    , m_uninstallChecked(std::move(uninstallChecked))
{
    setObjectName(QStringLiteral("apps.uninstallBar"));
    setAccessibleName(tr("Uninstall"));
    // Building the row sets the label and button pointers that refreshChecked() uses, so it has to
    // come before the first refresh().
    setTickedRow(checkedRow());

    // The apps that stayed, each on a line of its own under the outcome's note.
    m_failures = new QWidget;
    m_failureLines = new QVBoxLayout(m_failures);
    m_failureLines->setContentsMargins(0, 0, 0, 0);
    m_failureLines->setSpacing(2);
    outcome()->addLine(m_failures);
    outcome()->doneButton()->setDefault(true);

    // The three signals have the same type, so one loop can connect them.
    for (auto signal : { &AppsStore::appsChanged, &AppsStore::checkedChanged, &AppsStore::detailsChanged })
        connect(&m_apps, signal, this, &UninstallBar::refresh);
    connect(&cleanup, &CleanupStore::uninstallsChanged, this, &UninstallBar::refresh);
    // The first refresh is made here, when both the row and the failure lines exist. During the
    // base's constructor the overrides of this class could not be reached yet.
    refresh();
}

QWidget *UninstallBar::checkedRow()
{
    auto *row = new QWidget;
    m_summary = AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, row, QStringLiteral("bar.summary"));
    m_detailsFailure = AppsLabels::make({}, TextStyle::callout, AppsLabels::Tone::secondary, row,
                                        QStringLiteral("bar.detailsFailure"));
    m_detailsFailure->setWordWrap(true);
    // A long failure is cut at two lines so that the bar keeps its height: with a line spacing of
    // 16 the limit is 34. The tooltip set in refreshChecked() holds the full text.
    m_detailsFailure->setMaximumHeight(m_detailsFailure->fontMetrics().lineSpacing() * 2 + 2);
    m_uncheckAll = new BorderedButton(tr("Uncheck All"), row);
    m_uncheckAll->setObjectName(QStringLiteral("bar.uncheckAll"));
    PointerCursor::apply(m_uncheckAll);
    connect(m_uncheckAll, &QPushButton::clicked, this, [this] { m_apps.clearChecked(); });
    m_uninstall = new ProminentButton({}, row);
    m_uninstall->setObjectName(QStringLiteral("bar.uninstall"));
    connect(m_uninstall, &QPushButton::clicked, this, [this] {
        // An empty function would throw when called, so a bar made without one ignores the click.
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

void UninstallBar::refreshOwn()
{
    // In any other stage neither part is touched; each is brought up to date when its stage comes.
    if (stage() == DeletionStage::ticked)
        refreshChecked();
    else if (stage() == DeletionStage::outcome)
        refreshFailures();
}

DeletionBar::Outcome UninstallBar::outcomeOf(const CleanupState &state) const
{
    // The extra notes need a finished deletion with a result; every other state keeps the base's
    // wording.
    if (state.is != CleanupState::Case::finished || !state.result)
        return DeletionBar::outcomeOf(state);
    const auto &results = cleanup().lastUninstalls();
    const std::size_t kept = UninstallResult::keptCount(results);
    // The engine's reasons are sentences: the last one's full stop ends the line too.
    QString reasons = qtText(UninstallResult::keptReasons(results));
    if (reasons.endsWith(QLatin1Char('.')))
        reasons.chop(1);
    QStringList notes;
    // The shortfall comes first and the kept items second, joined by a space; when neither applies
    // the note is empty. Two kept items with the reason "It is in use." give "Kept 2 items: It is
    // in use."
    if (const auto shortfall = state.result->shortfallNote())
        notes << qtText(*shortfall);
    if (kept > 0)
        notes << tr("Kept %1: %2.").arg(qtText(CountText::of(kept, "item", "items")), reasons);
    return { qtText(state.result->summary()), notes.join(QLatin1Char(' ')) };
}

void UninstallBar::refreshChecked()
{
    std::uint64_t count = 0, bytes = 0;
    for (const auto &app : m_apps.apps()) {
        // The count goes through the listed apps and not through the checked ids, so an id whose
        // app has left the list adds nothing, and neither does a system app.
        if (!app.system && m_apps.checked().contains(app.id())) {
            ++count;
            // A sum too large for 64 bits stays at the maximum and doesn't wrap round to a small
            // size.
            bytes = saturatingAdd(bytes, app.totalBytes);
        }
    }
    m_summary->setText(
        tr("%1 checked · %2").arg(qtText(CountText::of(count, "app", "apps")), qtText(Format::bytes(bytes))));
    const auto &failure = m_apps.detailsFailure();
    m_detailsFailure->setText(failure ? qtText(*failure) : QString());
    // Without a failure the text is empty, which clears the tooltip too.
    m_detailsFailure->setToolTip(m_detailsFailure->text());
    m_detailsFailure->setVisible(failure.has_value());
    // The button's count is a plain number, with no grouping separator.
    m_uninstall->setText(
        tr("Uninstall %1 %2…").arg(QString::number(count), qtText(std::string(CountText::noun(count, "App", "Apps")))));
    // With one app checked the button reads "Uninstall 1 App…", with two "Uninstall 2 Apps…". With
    // none, or while a job runs, it can't be pressed.
    m_uninstall->setEnabled(count > 0 && jobs().isIdle());
}

void UninstallBar::refreshFailures()
{
    // takeAt() hands the item over and leaves its widget alive, so both are deleted. Deleting at
    // once, not later, keeps failureLines() from finding old labels among the children.
    while (QLayoutItem *item = m_failureLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &failure : cleanup().uninstallFailures()) {
        QLabel *line = AppsLabels::make(tr("%1 wasn’t removed: %2").arg(appName(failure.name), qtText(failure.message)),
                                        TextStyle::callout, AppsLabels::Tone::secondary, m_failures,
                                        QStringLiteral("bar.failure"));
        line->setWordWrap(true);
        // The engine's reason may name the command that removes the app: it can be selected and copied.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_failureLines->addWidget(line);
    }
    // Without failures the holder is hidden, so that it leaves no gap under the outcome.
    m_failures->setVisible(!cleanup().uninstallFailures().empty());
}

QString UninstallBar::appName(const std::string &target) const
{
    // A failure names its app by the target given to the uninstall, so the same target is worked
    // out for each listed app and compared. An app no longer in the list is shown by the target
    // itself.
    for (const auto &app : m_apps.apps()) {
        if (AppsStore::target(app) == target)
            return AppsLabels::appName(app.name);
    }
    return qtText(PathText::shown(target));
}

QStringList UninstallBar::failureLines() const
{
    QStringList lines;
    // The labels are direct children of m_failures, made in the order of the failures, and are
    // found by the object name that refreshFailures() gives them.
    for (QLabel *line : m_failures->findChildren<QLabel *>(QStringLiteral("bar.failure"), Qt::FindDirectChildrenOnly))
        lines << line->text();
    return lines;
}

} // namespace sorvik

#include "moc_UninstallBar.cpp"
