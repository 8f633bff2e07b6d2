#pragma once
// A popover: a small frameless window beside the control that opened it. It is a tool window, because
// Qt leaves popup windows out of what screen readers see; so it closes itself as a popup would: on
// Escape, on a press outside it and when the app goes to the background. It takes the keyboard while it
// is open and hands it back to its control. A closed popover is deleted, so no trace of it stays in the
// accessibility tree; the control makes a new one each time.

#include <QPointer>
#include <QWidget>

namespace sorvik {

class Popover : public QWidget
{
    Q_OBJECT
public:
    // The title names the popover for screen readers.
    Popover(const QString &title, QWidget *anchor);
    ~Popover() override;

    QWidget *anchor() const { return m_anchor; }
    // Shows the popover with its top-left corner at this global point and moves the keyboard into it.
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
    void giveFocusBack();

    QPointer<QWidget> m_anchor;
    bool m_closing = false;
};

} // namespace sorvik
