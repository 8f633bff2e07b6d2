#pragma once
// The panel's first page: how full the startup disk is and where it is heading. The usage ring beside
// the free space (orange with a warning sign below a tenth free), the disk's size and the week's
// change; the categories that grew this week and when the disk fills; then every drive with a thin
// usage bar, its free space and, for removable ones, an eject button.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace sorvik {

class MenuBarOverviewPage : public QWidget
{
    Q_OBJECT
public:
    MenuBarOverviewPage(const MenuBarPanelState &state, const WidgetPalette &palette,
                        std::function<void(const MountedVolume &)> eject, QWidget *parent = nullptr);

    // How many characters at the start of a change line are its signed amount ("+4.2 GB"); 0 for none.
    static int amountLength(const QString &line);

private:
    QWidget *header(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity);
    QWidget *freeColumn(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity);
    void addGrowth(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity);
    void addDrives(const MenuBarPanelState &state, const VolumeCapacity &capacity);
    struct Drive;
    QWidget *driveRow(const MenuBarPanelState &state, const Drive &drive, bool anyEjectable);
    QWidget *ejectButton(const MenuBarPanelState &state, const MountedVolume &volume);
    QWidget *ejectPlaceholder(QWidget *parent);

    WidgetPalette m_palette;
    std::function<void(const MountedVolume &)> m_eject;
};

} // namespace sorvik
