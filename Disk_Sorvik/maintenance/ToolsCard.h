#pragma once
// The engine's maintenance tasks as a grid of tiles, under "Tools" and a button that ticks or unticks
// every task that can join a fix run. Hovering a tile shows what the task does, above the tile. Draws
// nothing while the store lists no task.

#include "Disk_Sorvik/maintenance/ToolInfo.h"
#include "SorvikUI/theme/CardFrame.h"
#include "shared/core/Clock.h"

#include <QPointer>

#include <map>
#include <string>
#include <vector>

class QPushButton;

namespace sorvik {

class AdaptiveGrid;
class MaintenanceStore;
class ToolTile;

class ToolsCard : public CardFrame
{
    Q_OBJECT
public:
    static constexpr int kMinimumColumn = 190;

    // overlay: where the details of a hovered tile are drawn, so they can reach above the card.
    ToolsCard(MaintenanceStore &store, const Clock &clock, QWidget *overlay = nullptr, QWidget *parent = nullptr);

    // The tasks that can be ticked, in list order.
    static std::vector<std::string> selectableIds(const MaintenanceStore &store);
    static bool allSelected(const MaintenanceStore &store);

    void refresh();

    QPushButton *selectAllButton() const { return m_selectAll; }
    ToolTile *tile(const std::string &id) const;
    ToolInfo *info() const { return m_info; }
    void showInfo(ToolTile *tile);

private:
    void rebuild();
    void toggleAll();

    MaintenanceStore &m_store;
    const Clock &m_clock;
    QWidget *m_overlay;
    QPushButton *m_selectAll;
    QWidget *m_grid;
    AdaptiveGrid *m_gridLayout;
    std::vector<ToolTile *> m_tiles;
    std::vector<std::string> m_shownIds;
    QPointer<ToolInfo> m_info;
};

} // namespace sorvik
