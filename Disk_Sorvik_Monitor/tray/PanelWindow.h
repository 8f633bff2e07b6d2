#pragma once
// The window that holds the drop-down panel: the kit's popover, so screen readers find it, closing on a
// click outside it, on Escape and when the monitor loses the keyboard, and a new one at each opening.
// It hangs by the tray's icon, and a click on the icon closes it rather than opening it again. Ctrl+1…4
// are handed to its owner; a failed eject is told to screen readers from here.

#include "SorvikUI/controls/Popover.h"
#include "SorvikWidgetViews/pages/MenuBarPanel.h"
#include "shared/settings/MenuBarTab.h"

#include <QPointer>

#include <functional>

namespace sorvik {

class Announcer;

class PanelWindow : public Popover
{
    Q_OBJECT
public:
    PanelWindow();

    // Shows panel in place of the one before (deleted once the event that replaced it is done) and
    // fits the window to it. While shown, the window keeps the edge that faces its anchor.
    void setPanel(MenuBarPanel *panel);
    MenuBarPanel *panel() const { return m_panel; }
    // Shows the window at origin; upward: it hangs above its anchor, so it grows and shrinks upwards.
    void openAt(QPoint origin, bool upward);
    void announce(const QString &text);
    Announcer *announcer() const { return m_announcer; }

    std::function<void(MenuBarTab)> onShortcut;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The panel card's corner radius.
    static constexpr qreal kCorner = 14;

    void fitMask();

    QPointer<MenuBarPanel> m_panel;
    Announcer *m_announcer = nullptr;
    bool m_upward = false;
};

} // namespace sorvik
