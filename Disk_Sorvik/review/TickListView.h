#pragma once
// A list of TickRows: a click on a line's box, chevron or Show button, or anywhere else on it, goes to
// the model as that part. Keys do the same on the current line: Space ticks, Right and Left (or + and -)
// open and close a group, Return presses a Show button. Assistive technologies see each line as one
// element with these as its actions. Only the lines on screen are drawn, so a Trash of 100,000 items
// costs no more than a short one.

#include "Disk_Sorvik/review/AccessibleLines.h"
#include "Disk_Sorvik/review/TickRow.h"

#include <QListView>

namespace sorvik {

class TickListDelegate;
class TickListModel;

class TickListView : public QListView, public AccessibleLines
{
    Q_OBJECT
public:
    explicit TickListView(TickListModel &model, QWidget *parent = nullptr);

    // Presses a part of a line as a click there would.
    void press(int row, int part);

    int lineCount() const override;
    QString lineText(int row, QAccessible::Text type) const override;
    QAccessible::Role lineRole(int row) const override;
    QAccessible::State lineState(int row) const override;
    QStringList lineActions(int row) const override;
    void doLineAction(int row, const QString &action) override;
    QStringList lineKeys(int row, const QString &action) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The row and part under pos; row -1 when none.
    std::pair<int, int> target(const QPoint &pos) const;
    // Whether the key did something on the line.
    bool key(int row, int key);
    // The accessible actions of a line, each with the part it presses.
    static std::vector<std::pair<QString, TickRow::Part>> actions(const TickRow &line);

    TickListModel &m_model;
    TickListDelegate *m_delegate;
    std::pair<int, int> m_pressed { -1, 0 };
};

} // namespace sorvik
