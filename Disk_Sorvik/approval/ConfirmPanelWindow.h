#pragma once
// The window of an approval panel: 640 wide and as tall as its content up to 640 (the list scrolls
// beyond that), frameless with no close, minimise or resize control, above other windows and on every
// virtual desktop, centred in the usable area of the screen under the pointer. It appears without
// taking the keyboard from the app in front or raising the main window; it takes the keyboard only
// when the user clicks into it. Screen readers see a dialog named by its request.

#include <QWidget>

class QScreen;

namespace sorvik {

class ConfirmPanelModel;
class ConfirmPanelView;

class ConfirmPanelWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 640;

    explicit ConfirmPanelWindow(ConfirmPanelModel &model, QWidget *parent = nullptr);

    ConfirmPanelView *view() const { return m_view; }

    // The screen the pointer is on, else the primary screen; none without screens.
    static QScreen *screenUnderPointer();
    // Places the window on the screen under the pointer and shows it without activating.
    void present();
    // Sizes the window for its content, no taller than the screen's usable area (when there is one).
    void fit(const QScreen *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ConfirmPanelView *m_view;
};

} // namespace sorvik
