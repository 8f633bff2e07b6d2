#pragma once
// Draws the lines of a TickListModel and says where their parts are: tick box, chevron and Show button
// on the leading and trailing edges, a title with an optional tag and second line, and the size (and
// day) columns lined up across lines.

#include "Disk_Sorvik/review/TickRow.h"

#include <QStyledItemDelegate>

namespace sorvik {

class TickListModel;

class TickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kSide = 16;
    static constexpr int kSpacing = 8;
    static constexpr int kSizeWidth = 80;
    static constexpr int kDayWidth = 110;
    static constexpr int kIconSide = 18;
    static constexpr int kChevronWidth = 12;
    // The small bordered Show button of a header line.
    static constexpr int kShowWidth = 48;
    static constexpr int kShowHeight = 20;

    explicit TickListDelegate(TickListModel &model, QObject *parent = nullptr);

    static int height(const TickRow &row);
    // The part of a line at pos (a point inside rect, the line's rectangle).
    static TickRow::Part partAt(const TickRow &row, const QRect &rect, const QPoint &pos);
    static QRect boxRect(const TickRow &row, const QRect &rect);
    static QRect chevronRect(const TickRow &row, const QRect &rect);
    static QRect showRect(const TickRow &row, const QRect &rect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TickListModel &m_model;
};

} // namespace sorvik
