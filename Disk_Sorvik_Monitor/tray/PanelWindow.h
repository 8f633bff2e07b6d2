#pragma once
// The window that holds the drop-down panel: frameless, a pop-up that takes no focus from other
// apps' windows and closes on a click outside it. Escape and Ctrl+1…4 are handed to its owner.

#include "SorvikWidgetViews/panel/MenuBarPanel.h"
#include "shared/settings/MenuBarTab.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace sorvik {

class PanelWindow : public QWidget
{
    Q_OBJECT
public:
    PanelWindow();

    // Shows panel in place of the one before (deleted once the event that replaced it is done) and
    // fits the window to it. While shown, the window keeps the edge that faces its anchor.
    void setPanel(MenuBarPanel *panel);
    MenuBarPanel *panel() const { return m_panel; }
    void placeAt(QPoint origin, bool upward);

    std::function<void()> onEscape;
    std::function<void(MenuBarTab)> onShortcut;
    // The window was hidden, also by Qt on a click outside it.
    std::function<void()> onHidden;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The panel card's corner radius.
    static constexpr qreal kCorner = 14;

    void fitMask();

    QPointer<MenuBarPanel> m_panel;
    bool m_upward = false;
};

} // namespace sorvik
