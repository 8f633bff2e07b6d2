#pragma once
// A page row pinned below the sidebar's list, so it stays in view however the list scrolls. The whole
// row is the button: a click anywhere in it, the empty space too, Return or Space on the focused row, or a
// screen reader's press action picks its page. Screen readers meet it as the list's rows are met: a list
// item, selected while its page shows.

#include "SorvikKit/shell/SidebarItem.h"

#include <QAbstractButton>

namespace sorvik {

class PinnedRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr qreal kRadius = 9;

    explicit PinnedRow(SidebarItem item, QWidget *parent = nullptr);

    SidebarItem item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user asked for the row's page.
    void picked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const SidebarItem m_item;
    bool m_selected = false;
};

} // namespace sorvik
