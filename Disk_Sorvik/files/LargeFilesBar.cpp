/*
 * Sums up the checked items of the large files store and acts on them: copying their paths,
 * showing them in the file manager, or deleting them after a confirmation. A change in the store
 * leads to refreshOwn, which rewrites the captions, the copy value and the enabled state from the
 * store, so the bar keeps no list of its own. Deletion runs from confirmDelete through the alert
 * to deleteConfirmed, which marks the bar refused when another task stands in the way.
 */
#include "Disk_Sorvik/files/LargeFilesBar.h"

#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace sorvik {
namespace {

constexpr std::size_t kNamesShown = 5;

QString number(std::uint64_t count)
{
    return qtText(Format::number(count));
}

QStringList pathsOf(const std::vector<LargeItem> &items)
{
    QStringList paths;
    for (const auto &item : items)
        paths << qtText(item.path.display);
    return paths;
}

} // namespace

LargeFilesBar::LargeFilesBar(LargeFilesStore &large, CleanupStore &cleanup, JobCenter &jobs, FileActions actions,
                             QWidget *parent)
    : DeletionBar(cleanup, jobs, CleanupStore::Kind::large,
                  { .progress = DeletingProgress::deleting(tr("Checking the items…")), .failed = tr("Delete Failed") },
                  parent)
    , m_large(large)
    , m_actions(std::move(actions))
    , m_summary(new QLabel)
    , m_copy(new CopyButton(tr("Copy Paths"), QString()))
    , m_show(new QPushButton(tr("Show in Files")))
    , m_delete(new ProminentButton)
{
    setObjectName(QStringLiteral("largeFiles.bar"));
    setAccessibleName(tr("Checked items"));

    m_summary->setObjectName(QStringLiteral("largeFiles.bar.summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(Typography::font(TextStyle::body));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_copy->setObjectName(QStringLiteral("largeFiles.bar.copy"));
    m_show->setObjectName(QStringLiteral("largeFiles.bar.show"));
    PointerCursor::apply(m_show);
    // The paths are read from the store at the click, not kept from the last refresh.
    connect(m_show, &QPushButton::clicked, this, [this] { m_actions.showInFiles(pathsOf(m_large.checkedItems())); });
    m_delete->setObjectName(QStringLiteral("largeFiles.bar.delete"));
    connect(m_delete, &QPushButton::clicked, this, &LargeFilesBar::confirmDelete);

    auto *checked = new QWidget;
    auto *row = new QHBoxLayout(checked);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_summary);
    row->addWidget(m_copy);
    row->addStretch(1);
    row->addWidget(m_show);
    row->addWidget(m_delete);

    setTickedRow(checked);

    // The base class is given the cleanup store and the jobs but not this store, so its changes
    // are connected here.
    connect(&large, &LargeFilesStore::changed, this, &LargeFilesBar::storesChanged);
    // Runs last because refreshOwn writes to the widgets made above, and a base constructor could
    // not have reached this override.
    refresh();
}

void LargeFilesBar::refreshOwn()
{
    const auto items = m_large.checkedItems();
    const std::size_t count = items.size();
    m_summary->setText(refused()
                           ? tr("Finish the running task first.")
                           : tr("%1 checked · %2").arg(number(count), qtText(Format::bytes(m_large.checkedBytes()))));
    m_copy->setValue(pathsOf(items).join(QLatin1Char('\n')));
    m_delete->setText(tr("Delete %1…").arg(qtText(CountText::of(count, "Item", "Items"))));
    // With nothing checked or with a job running, the three controls are disabled together, while
    // the summary stays as it is.
    const bool enabled = count > 0 && jobs().isIdle();
    for (QWidget *control : std::initializer_list<QWidget *> { m_copy, m_show, m_delete })
        control->setEnabled(enabled);
}

QString LargeFilesBar::confirmationTitle(std::size_t count, std::uint64_t bytes)
{
    return tr("Delete %1 (%2)?").arg(qtText(CountText::of(count, "item", "items")), qtText(Format::bytes(bytes)));
}

QString LargeFilesBar::confirmationText(const std::vector<LargeItem> &items)
{
    QStringList lines;
    for (std::size_t i = 0; i < std::min(items.size(), kNamesShown); ++i)
        lines << LargeFilesTableModel::name(items[i]);
    // With 8 items the text holds five names, “and 3 others” and the warning; with exactly 5 there
    // is no such line.
    if (items.size() > kNamesShown)
        lines << tr("and %1").arg(qtText(CountText::of(items.size() - kNamesShown, "other", "others")));
    lines << tr("They won’t go to the Trash. This can’t be undone.");
    return lines.join(QLatin1Char('\n'));
}

void LargeFilesBar::confirmDelete()
{
    const auto items = m_large.checkedItems();
    // The alert answers through a callback, by which time the bar may have been destroyed; the
    // guarded pointer is then null and nothing is deleted.
    QPointer<LargeFilesBar> self(this);
    ConfirmAlert::present(this, confirmationTitle(items.size(), m_large.checkedBytes()), confirmationText(items),
                          tr("Delete"), [self] {
                              if (self)
                                  self->deleteConfirmed();
                          });
}

void LargeFilesBar::deleteConfirmed()
{
    // Another task may have started while the alert was up: the ticks stay and the bar says why.
    if (m_large.deleteChecked() || cleanup().canStart())
        return;
    // Reached only when the store started nothing and the cleanup store cannot start. If it could
    // start, the cause lies elsewhere and the message about a running task would be wrong.
    setRefused();
}

} // namespace sorvik

#include "moc_LargeFilesBar.cpp"
