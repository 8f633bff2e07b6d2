#include "Disk_Sorvik/review/TickListDelegate.h"

#include "Disk_Sorvik/review/CleanReviewCheckbox.h"
#include "Disk_Sorvik/review/ConfirmRowStyle.h"
#include "Disk_Sorvik/review/TickListModel.h"
#include "SorvikUI/theme/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

int leading(const TickRow &row, const QRect &rect)
{
    return rect.left() + TickListDelegate::kSide + row.indent;
}

int trailingText(const QRect &rect, const TickRow &row)
{
    return rect.right() - TickListDelegate::kSide - (row.hasShowButton ? TickListDelegate::kShowWidth + 8 : 0);
}

void drawChevron(QPainter &painter, const QRect &area, bool down, const QColor &color)
{
    const QPointF c = QRectF(area).center();
    QPainterPath path;
    if (down) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
        path.lineTo(c.x() + 4, c.y() - 2);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 2, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void drawShowButton(QPainter &painter, const QRect &area, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::canvasLine.resolve(widget), 1));
    painter.setBrush(Theme::canvasRaised.resolve(widget));
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.restore();
    ConfirmRowStyle::drawLine(
        painter, area.adjusted(0, (area.height() - ConfirmRowStyle::lineHeight(TextStyle::callout)) / 2, 0, 0),
        TextStyle::callout, ConfirmRowStyle::primary(widget), QObject::tr("Show"), Qt::ElideRight, Qt::AlignHCenter);
}

} // namespace

TickListDelegate::TickListDelegate(TickListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{ }

int TickListDelegate::height(const TickRow &row)
{
    switch (row.kind) {
    case TickRow::Kind::header:
        return 6 + ConfirmRowStyle::lineHeight(TextStyle::headline) + 2 +
            (row.detail.isEmpty() ? 0 : ConfirmRowStyle::lineHeight(TextStyle::body)) + 6;
    case TickRow::Kind::group:
        return 30;
    case TickRow::Kind::item:
        return row.detail.isEmpty()
            ? 30
            : 10 + ConfirmRowStyle::lineHeight(TextStyle::body) + 2 + ConfirmRowStyle::lineHeight(TextStyle::callout);
    }
    return 30;
}

QRect TickListDelegate::boxRect(const TickRow &row, const QRect &rect)
{
    const int side = CleanReviewCheckbox::kSide;
    return { leading(row, rect), rect.top() + (rect.height() - side) / 2, side, side };
}

QRect TickListDelegate::chevronRect(const TickRow &row, const QRect &rect)
{
    if (!row.expanded)
        return {};
    return { boxRect(row, rect).right() + 1 + kSpacing, rect.top() + (rect.height() - 16) / 2, kChevronWidth, 16 };
}

QRect TickListDelegate::showRect(const TickRow &row, const QRect &rect)
{
    if (!row.hasShowButton)
        return {};
    return { rect.right() - kSide - kShowWidth, rect.top() + (rect.height() - kShowHeight) / 2, kShowWidth,
             kShowHeight };
}

TickRow::Part TickListDelegate::partAt(const TickRow &row, const QRect &rect, const QPoint &pos)
{
    // A box takes clicks a little around it, as a checkbox's label would.
    if (boxRect(row, rect).adjusted(-4, -4, 4, 4).contains(pos))
        return TickRow::Part::box;
    if (row.expanded && chevronRect(row, rect).adjusted(-2, -6, 2, 6).contains(pos))
        return TickRow::Part::chevron;
    if (row.hasShowButton && showRect(row, rect).contains(pos))
        return TickRow::Part::show;
    return TickRow::Part::row;
}

QSize TickListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return { option.rect.width(), height(m_model.line(index.row())) };
}

void TickListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TickRow row = m_model.line(index.row());
    const QWidget *widget = option.widget;
    const QRect rect = option.rect;
    painter->save();
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = Theme::accent.resolve(widget);
        focus.setAlpha(40);
        painter->fillRect(rect, focus);
    }
    CleanReviewCheckbox { row.state, row.boxLabel, {} }.paint(*painter, boxRect(row, rect), widget, row.tickable);
    int x = boxRect(row, rect).right() + 1 + (row.kind == TickRow::Kind::header ? 10 : kSpacing);
    if (row.expanded) {
        drawChevron(*painter, chevronRect(row, rect), *row.expanded, ConfirmRowStyle::secondary(widget));
        x = chevronRect(row, rect).right() + 1 + kSpacing;
    }
    if (!row.icon.isNull()) {
        const int side = row.kind == TickRow::Kind::group ? 16 : kIconSide;
        row.icon.paint(painter, QRect(x, rect.top() + (rect.height() - side) / 2, side, side));
        x += side + kSpacing;
    }
    int right = trailingText(rect, row);
    const QColor primary = ConfirmRowStyle::primary(widget);
    const QColor secondary = ConfirmRowStyle::secondary(widget);
    if (row.day) {
        ConfirmRowStyle::drawLine(
            *painter,
            QRect(right - kDayWidth, rect.top() + (rect.height() - ConfirmRowStyle::lineHeight(TextStyle::callout)) / 2,
                  kDayWidth, rect.height()),
            TextStyle::callout, secondary, *row.day, Qt::ElideRight, Qt::AlignRight);
        right -= kDayWidth + kSpacing;
    }
    if (!row.size.isEmpty()) {
        const bool column = row.kind == TickRow::Kind::item;
        const int width =
            column ? kSizeWidth : QFontMetrics(ConfirmRowStyle::font(TextStyle::body)).horizontalAdvance(row.size) + 2;
        ConfirmRowStyle::drawLine(
            *painter,
            QRect(right - width, rect.top() + (rect.height() - ConfirmRowStyle::lineHeight(TextStyle::body)) / 2, width,
                  rect.height()),
            TextStyle::body, column ? primary : secondary, row.size, Qt::ElideRight, Qt::AlignRight);
        right -= width + 12;
    }
    if (row.hasShowButton)
        drawShowButton(*painter, showRect(row, rect), widget);

    const TextStyle titleStyle = row.kind == TickRow::Kind::header ? TextStyle::headline : TextStyle::body;
    const TextStyle detailStyle = row.kind == TickRow::Kind::header ? TextStyle::body : TextStyle::callout;
    const int titleHeight = ConfirmRowStyle::lineHeight(titleStyle);
    const int block = titleHeight + (row.detail.isEmpty() ? 0 : 2 + ConfirmRowStyle::lineHeight(detailStyle));
    int y = rect.top() + (rect.height() - block) / 2;
    const QFontMetrics tagMetrics(ConfirmRowStyle::font(TextStyle::callout));
    const int tagWidth = row.tag.isEmpty() ? 0 : tagMetrics.horizontalAdvance(row.tag) + kSpacing;
    const int titleRoom = std::max(0, right - x - tagWidth);
    const QFontMetrics titleMetrics(ConfirmRowStyle::font(titleStyle));
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideMiddle, titleRoom);
    ConfirmRowStyle::drawLine(*painter, QRect(x, y, titleRoom, titleHeight), titleStyle, primary, title,
                              Qt::ElideMiddle);
    if (!row.tag.isEmpty())
        ConfirmRowStyle::drawLine(*painter,
                                  QRect(x + titleMetrics.horizontalAdvance(title) + kSpacing,
                                        y + titleHeight - ConfirmRowStyle::lineHeight(TextStyle::callout), tagWidth,
                                        titleHeight),
                                  TextStyle::callout, secondary, row.tag);
    if (!row.detail.isEmpty())
        ConfirmRowStyle::drawLine(*painter, QRect(x, y + titleHeight + 2, std::max(0, right - x), titleHeight),
                                  detailStyle, secondary, row.detail, Qt::ElideMiddle);
    painter->restore();
}

} // namespace sorvik

#include "moc_TickListDelegate.cpp"
