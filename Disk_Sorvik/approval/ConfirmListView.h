#pragma once
// The scrolling list of the approval panel, drawn line by line from its model so a request of
// thousands of items costs no more than the lines on screen. A click on a row or task ticks it, a
// click on a header's box ticks its section, Space does the same for the current line; each line is
// an element of its own for assistive technologies.

#include "Disk_Sorvik/review/AccessibleLines.h"

#include <QListView>

namespace sorvik {

class ConfirmListDelegate;
class ConfirmListModel;

class ConfirmListView : public QListView, public AccessibleLines
{
    Q_OBJECT
public:
    explicit ConfirmListView(ConfirmListModel &list, QWidget *parent = nullptr);

    ConfirmListModel &list() const { return m_list; }
    // The height of all lines drawn width wide.
    int naturalHeight(int width) const;
    // What a click on the line does (on its box, for a header).
    void activate(int row);
    // The line's tick box in viewport coordinates; empty for lines without one.
    QRect boxRect(int row) const;

    int lineCount() const override;
    QString lineText(int row, QAccessible::Text type) const override;
    QAccessible::Role lineRole(int row) const override;
    QAccessible::State lineState(int row) const override;
    QStringList lineActions(int row) const override;
    void doLineAction(int row, const QString &action) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The line a click at pos acts on, or -1.
    int target(const QPoint &pos) const;
    void announce(int row);

    ConfirmListModel &m_list;
    ConfirmListDelegate *m_delegate;
    int m_pressed = -1;
};

} // namespace sorvik
