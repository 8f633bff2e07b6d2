#pragma once
// Draws one copy in the copies pane: its check box, the icon of the folder that holds it, the folder's
// name over the whole trail of crumbs (cut at the head so the end stays visible), the Clone and Other
// Names notes with their explanations as tooltips, and the modification time at the far end.

#include <QStyledItemDelegate>

namespace sorvik {

class CopyRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 18;
    static constexpr int kSpacing = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QString cloneHelp();
    static QString otherNamesHelp();

private:
    struct Layout;
    Layout layout(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace sorvik
