#pragma once
// The panel's Clean page: what the last scan found safe to clean, with a check box per category the
// user may untick, the button that hands the cleaning to the app, and three tiles underneath: Trash,
// Optimize and Scan. Ticks live in the owner's skipped set; every control reports through the actions.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/MenuBarActions.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"

#include <QWidget>

namespace sorvik {

class MenuBarCleanPage : public QWidget
{
    Q_OBJECT
public:
    MenuBarCleanPage(const MenuBarPanelState &state, const WidgetPalette &palette, const MenuBarActions &actions,
                     QWidget *parent = nullptr);

    // The bytes of the ticked categories; the scan's safe total when the summary lists none.
    static std::uint64_t tickedBytes(const WidgetSummary &summary, const std::set<std::string> &skipped);
    // "Cargo, npm, pip, 1 more"; empty without names.
    static QString detailLine(const WidgetSummary::CleanCategory &category);

private:
    void addSummary(const MenuBarPanelState &state);
    void addCategories(const MenuBarPanelState &state);
    QWidget *headingBlock(const QString &title, const QString &subtitle);
    QWidget *tiles(const MenuBarPanelState &state);
    QWidget *tile(const std::string &symbol, const QString &title, const QString &detail, const QString &button,
                  bool enabled, std::function<void()> action, const QString &name);

    WidgetPalette m_palette;
    MenuBarActions m_actions;
};

} // namespace sorvik
