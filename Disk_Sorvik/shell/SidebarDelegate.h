#pragma once
// Paints the sidebar list's rows: section headers in small secondary text, page rows with their symbol,
// title, count badge and selection, and rows of pages the app does not have yet dimmed.

#include <QStyledItemDelegate>

namespace sorvik {

class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kInset = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace sorvik
