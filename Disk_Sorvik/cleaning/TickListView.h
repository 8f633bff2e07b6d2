#pragma once
// A list of TickRows: a click on a line's box, chevron or Show button, or anywhere else on it, goes to
// the model as that part; Space presses the current line. Only the lines on screen are drawn, so a
// Trash of 100,000 items costs no more than a short one.

#include <QListView>

namespace sorvik {

class TickListDelegate;
class TickListModel;

class TickListView : public QListView
{
    Q_OBJECT
public:
    explicit TickListView(TickListModel &model, QWidget *parent = nullptr);

    // Presses a part of a line as a click there would.
    void press(int row, int part);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The row and part under pos; row -1 when none.
    std::pair<int, int> target(const QPoint &pos) const;

    TickListModel &m_model;
    TickListDelegate *m_delegate;
    std::pair<int, int> m_pressed { -1, 0 };
};

} // namespace sorvik
