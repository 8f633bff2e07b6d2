#pragma once
// A popover: a small frameless window beside the control that opened it. It is a tool window, because
// Qt leaves popup windows out of what screen readers see; so it closes itself as a popup would: on
// Escape, on a press outside it and when the app goes to the background. It takes the keyboard while it
// is open and hands it back to its control; a window it opened (an alert over it, a menu of one of its
// buttons) hands the keyboard back to the popover when it goes. A closed popover is deleted, so no trace of it stays in
// the accessibility tree; the control makes a new one each time.

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace sorvik {

class Popover : public QWidget
{
    Q_OBJECT
public:
    // The title names the popover for screen readers. Without an anchor it is a window of its own.
    Popover(const QString &title, QWidget *anchor);
    ~Popover() override;

    QWidget *anchor() const { return m_anchor; }
    // Where its control is on the screen, for a control that is no widget of the caller's (the tray's
    // icon): a press there closes the popover and goes no further, as a press on an anchor does.
    void setAnchorArea(const QRect &area) { m_anchorArea = area; }
    // Shows the popover with its top-left corner at this global point and moves the keyboard into it. It
    // takes the size of its content unless it was given one.
    void open(QPoint topLeft);

Q_SIGNALS:
    // The popover went away, whatever closed it.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takeFocus();
    bool reclaimsKeyboard(QObject *watched, QEvent *event);
    void takeKeyboardBack();
    void giveFocusBack();

    QPointer<QWidget> m_anchor;
    QRect m_anchorArea;
    bool m_closing = false;
    bool m_reclaiming = false;
};

} // namespace sorvik
