#pragma once
// The tray's drop-down panel: a rounded card 360 px wide with a header naming the startup disk and the
// age of the last scan (and a gear menu), the tab bar, the selected page in a scroll area, and a row
// of buttons at the foot. A pure view of one state and one set of actions; its owner builds a new
// panel when what it shows changes.

#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/MenuBarActions.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QMenu;
class QScrollArea;

namespace sorvik {

class MenuBarPanel : public QWidget
{
    Q_OBJECT
public:
    // The card's fixed width, and the tallest the owner ever lets it be (it lowers the state's limit
    // to fit the screen).
    static constexpr int kWidth = 360;
    static constexpr int kMaxHeight = 640;

    // scheme forces a look; none follows the look of the application's palette.
    MenuBarPanel(MenuBarPanelState state, MenuBarActions actions, std::optional<Look> scheme = std::nullopt,
                 QWidget *parent = nullptr);

    Look look() const { return m_palette.look; }
    MenuBarTab tab() const { return m_state.tab; }
    QWidget *page() const { return m_page; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QAbstractButton *gear() const { return m_gear; }
    QMenu *menu() const { return m_menu; }

    // The header's texts for a state.
    static QString title(const MenuBarPanelState &state);
    static QString subtitle(const MenuBarPanelState &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *tabBar();
    QWidget *makePage();
    QWidget *footer();
    void fitHeight();

    MenuBarPanelState m_state;
    MenuBarActions m_actions;
    WidgetPalette m_palette;
    QWidget *m_page = nullptr;
    QScrollArea *m_scroll = nullptr;
    QAbstractButton *m_gear = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace sorvik
