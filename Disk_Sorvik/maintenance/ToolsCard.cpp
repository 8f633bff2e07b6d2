/*
 * Keeps a grid of task tiles in step with the maintenance store. refresh() first lets rebuild()
 * match the tiles to the listed tasks, then hands each tile its task by position. Tiles are made
 * anew only when the list of ids changes, so an ordinary refresh keeps the widgets. Hovering leads
 * to a single details box placed in the overlay, and the header's button changes the selection in
 * the store without touching the tiles.
 */
#include "Disk_Sorvik/maintenance/ToolsCard.h"

#include "Disk_Sorvik/maintenance/AdaptiveGrid.h"
#include "Disk_Sorvik/maintenance/ToolInfo.h"
#include "Disk_Sorvik/maintenance/ToolTile.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "system/BootTime.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

constexpr int kInfoGap = 6;

// The boot time does not change while the app runs.
std::optional<SystemTime> bootedAt()
{
    // Read at the first call; an empty result is kept too and not tried again.
    static const std::optional<SystemTime> booted = BootTime::read();
    return booted;
}

} // namespace

// The store and the clock are held by reference and must outlive the card. Without an overlay the
// card itself holds the details box, which is then clipped to the card.
ToolsCard::ToolsCard(MaintenanceStore &store, const Clock &clock, QWidget *overlay, QWidget *parent)
    : CardFrame(parent)
    , m_store(store)
    , m_clock(clock)
    , m_overlay(overlay ? overlay : this)
{
    setObjectName(QStringLiteral("optimize.tools"));
    content()->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(
        &(new ThemedLabel(QStringLiteral("Tools"), TextStyle::headline, Theme::ink))->weight(QFont::DemiBold));
    header->addStretch(1);
    m_selectAll = new QPushButton(QStringLiteral("Select All"));
    m_selectAll->setObjectName(QStringLiteral("optimize.tools.selectAll"));
    PointerCursor::apply(m_selectAll);
    connect(m_selectAll, &QPushButton::clicked, this, &ToolsCard::toggleAll);
    header->addWidget(m_selectAll);
    content()->addLayout(header);

    m_grid = new QWidget;
    m_gridLayout = new AdaptiveGrid(kMinimumColumn, 10, m_grid);
    content()->addWidget(m_grid);
    // Comes last because it uses the button and the grid made above.
    refresh();
}

std::vector<std::string> ToolsCard::selectableIds(const MaintenanceStore &store)
{
    std::vector<std::string> ids;
    for (const auto &task : store.tasks()) {
        if (!task.admin)
            ids.push_back(task.id);
    }
    return ids;
}

// True when no task can be ticked, as std::all_of is for an empty range; refresh() disables the
// button in that case.
bool ToolsCard::allSelected(const MaintenanceStore &store)
{
    const auto ids = selectableIds(store);
    return std::all_of(ids.begin(), ids.end(), [&](const std::string &id) { return store.selection().count(id) > 0; });
}

ToolTile *ToolsCard::tile(const std::string &id) const
{
    const auto found = std::find_if(m_tiles.begin(), m_tiles.end(), [&](ToolTile *t) { return t->task().id == id; });
    return found == m_tiles.end() ? nullptr : *found;
}

void ToolsCard::refresh()
{
    const auto &tasks = m_store.tasks();
    setVisible(!tasks.empty());
    // Must run before the loop below: it leaves one tile per task in the same order, so one index
    // fits both lists.
    rebuild();
    const bool all = allSelected(m_store);
    m_selectAll->setText(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    m_selectAll->setEnabled(!selectableIds(m_store).empty() && !m_store.jobs().running());
    const SystemTime now = m_clock.now();
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->refresh(tasks[i], now, bootedAt());
}

void ToolsCard::rebuild()
{
    std::vector<std::string> ids;
    for (const auto &task : m_store.tasks())
        ids.push_back(task.id);
    // Only the ids and their order count. A changed title or outcome reaches the existing tiles
    // through ToolTile::refresh().
    if (ids == m_shownIds)
        return;
    m_shownIds = ids;
    // The box describes a tile that is about to go. Deleting it also clears the QPointer, and
    // deleting null does nothing.
    delete m_info;
    for (ToolTile *old : m_tiles)
        delete old;
    m_tiles.clear();
    for (const auto &task : m_store.tasks()) {
        auto *tile = new ToolTile(task, m_store, m_grid);
        // Leaving only schedules the deletion. If another tile is entered first, showInfo()
        // deletes the old box at once and the scheduled deletion lapses with it.
        connect(tile, &ToolTile::hovered, this, [this, tile](bool on) {
            if (on)
                showInfo(tile);
            else if (m_info)
                m_info->deleteLater();
        });
        m_gridLayout->addWidget(tile);
        // A child created under a parent already on screen starts hidden, which is the case for
        // tiles of a later rebuild.
        tile->show();
        m_tiles.push_back(tile);
    }
}

void ToolsCard::showInfo(ToolTile *tile)
{
    delete m_info;
    const bool helperUsable = m_store.helperStatus() != HelperStatus::unsupported;
    m_info = new ToolInfo(tile->task(), helperUsable, FormatContext { .now = m_clock.now() }, m_overlay);
    // The box sits 6 pixels above the tile, its left edge on the tile's; its shadow margin lies outside.
    const int margin = (m_info->width() - ToolInfo::kWidth) / 2;
    // mapTo() needs the overlay to be an ancestor of the tile.
    const QPoint corner = tile->mapTo(m_overlay, QPoint(0, 0));
    // With a margin of 20 and a total height of 140, the visible box is 100 high and the widget
    // goes 126 above the tile's top, so the visible bottom edge lies 6 above it.
    m_info->move(corner.x() - margin, corner.y() - (m_info->height() - 2 * margin) - kInfoGap - margin);
    m_info->show();
    m_info->raise();
}

// Decides once, before the loop, because each setSelected() can change what allSelected() answers.
// With two of three tasks ticked all three end up ticked; with three of three all are cleared.
void ToolsCard::toggleAll()
{
    const bool select = !allSelected(m_store);
    for (const auto &id : selectableIds(m_store))
        m_store.setSelected(id, select);
}

} // namespace sorvik

#include "moc_ToolsCard.cpp"
