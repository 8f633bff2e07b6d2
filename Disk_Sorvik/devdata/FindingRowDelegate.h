#pragma once
// Draws a finding's row as two lines beside its tick: the title with its badge, and under it the path in
// the secondary colour, shortened in the middle. Section and project rows keep the plain one-line look.

#include <QStyledItemDelegate>

namespace sorvik {

class FindingRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // Where the title line's badge is drawn in the row at option; empty without a badge.
    QRect badgeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace sorvik
