#pragma once
// Draws one set in the Duplicates page's left list: the icon of its file type, its name (cut in the
// middle) over "<copies> of <size>", and what deleting every copy but one frees at the far end.

#include <QStyledItemDelegate>

namespace sorvik {

class SetRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 18;
    static constexpr int kSpacing = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace sorvik
