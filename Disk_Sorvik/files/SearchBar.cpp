/*
 * Sums up the ticked search hits and offers to untick or delete them. The constructor builds the
 * row and hands it to the DeletionBar base, and refreshOwn() fills it from the search store. The
 * bar keeps no selection of its own: both buttons act on the store's ticks, and deleting goes
 * through an alert first.
 */
#include "Disk_Sorvik/files/SearchBar.h"

#include "Disk_Sorvik/files/SearchStates.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace sorvik {
namespace {

// Longest list of names in the alert; the rest are only counted.
constexpr std::size_t kNamesListed = 5;

} // namespace

SearchBar::SearchBar(SearchStore &search, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : DeletionBar(cleanup, jobs, CleanupStore::Kind::search,
                  { .progress = DeletingProgress::deleting(QStringLiteral("Checking the items…")),
                    .failed = QStringLiteral("Delete Failed") },
                  parent)
    , m_search(search)
{
    setObjectName(QStringLiteral("search.bar"));
    setAccessibleName(QStringLiteral("Selection"));

    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_summary = search::textLabel({}, TextStyle::body, true, row);
    m_summary->setObjectName(QStringLiteral("search.selectionSummary"));
    layout->addWidget(m_summary);
    layout->addStretch(1);
    layout->addSpacing(12);
    m_deselect = new QPushButton(QStringLiteral("Deselect All"), row);
    m_deselect->setObjectName(QStringLiteral("search.deselectAll"));
    PointerCursor::apply(m_deselect);
    m_delete = new ProminentButton(QStringLiteral("Delete…"), row);
    m_delete->setObjectName(QStringLiteral("search.delete"));
    layout->addWidget(m_deselect);
    layout->addWidget(m_delete);
    connect(m_deselect, &QPushButton::clicked, this, [this] { m_search.clearChecked(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    setTickedRow(row);

    connect(&m_search, &SearchStore::changed, this, &SearchBar::storesChanged);
    // The first refresh comes last because refreshOwn() uses the label and both buttons made
    // above.
    refresh();
}

void SearchBar::refreshOwn()
{
    const auto items = m_search.checkedItems();
    m_summary->setText(
        qtText(Format::number(items.size()) + " selected \u00B7 " + Format::bytes(m_search.checkedBytes())));
    // Both buttons need at least one ticked hit and no running job, so the selection can be
    // neither cleared nor deleted from here while a job is at work.
    const bool usable = !items.empty() && jobs().isIdle();
    m_deselect->setEnabled(usable);
    m_delete->setEnabled(usable);
}

QString SearchBar::confirmTitle(std::uint64_t count, std::uint64_t bytes)
{
    return qtText("Delete " + CountText::of(count, "item", "items") + " (" + Format::bytes(bytes) + ")?");
}

QString SearchBar::confirmText(const std::vector<std::string> &names)
{
    QStringList lines;
    for (std::size_t i = 0; i < std::min(names.size(), kNamesListed); ++i)
        lines << qtText(PathText::shown(names[i]));
    // With seven names, five are listed and this line counts the other 7 - 5 = 2; with exactly
    // five the line is left out, so the count is never zero.
    if (names.size() > kNamesListed)
        lines << qtText("and " + CountText::of(names.size() - kNamesListed, "other", "others"));
    lines << QStringLiteral("They won’t go to the Trash. This can’t be undone.");
    return lines.join(QLatin1Char('\n'));
}

QWidget *SearchBar::confirmDelete()
{
    const auto items = m_search.checkedItems();
    // With nothing ticked there is nothing to ask: no alert appears and the caller gets null.
    if (items.empty())
        return nullptr;
    // Every name is collected although few are shown, because confirmText() works out the number
    // of others from the length of this list.
    std::vector<std::string> names;
    for (const auto &hit : items)
        names.push_back(hit.name.display);
    // The answer comes later, when the store may already be gone. The guarded pointer is null by
    // then and the deletion is skipped. No list is passed on: the store works from its own ticks.
    QPointer<SearchStore> search(&m_search);
    return ConfirmAlert::present(this, confirmTitle(items.size(), m_search.checkedBytes()), confirmText(names),
                                 QStringLiteral("Delete"), [search] {
                                     if (search)
                                         search->deleteChecked();
                                 });
}

} // namespace sorvik

#include "moc_SearchBar.cpp"
