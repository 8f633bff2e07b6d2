/*
 * Measures and paints one task row: a tick box at the left and, in a column beside it, the title,
 * the wrapped fixes text and an optional detail line. taskTextColumn() gives both height() and
 * paint() the same column width, so text wraps in the painted row just as it was measured.
 * boxRect() places the box for painting.
 */
#include "Disk_Sorvik/approval/ConfirmTaskRow.h"

#include "Disk_Sorvik/review/CleanReviewCheckbox.h"
#include "Disk_Sorvik/review/ConfirmRowStyle.h"

#include <QPainter>
#include <QStringList>

namespace sorvik {
namespace {

using Style = ConfirmRowStyle;

QRect taskTextColumn(const QRect &rect, const QWidget *widget)
{
    const int left = rect.left() + Style::kSide + CleanReviewCheckbox::size(widget).width() + Style::kSpacing;
    const int right = rect.right() + 1 - Style::kSide;
    // Callers use the left, top and width; the height is just the row's and is not reduced by the
    // margin.
    return QRect(left, rect.top() + Style::kRowMargin, std::max(1, right - left), rect.height());
}

} // namespace

QString ConfirmTaskRow::detail() const
{
    // Joining a list puts the separator only between parts that exist: two names and a restart
    // give "Interrupts: A, B · A restart finishes it", a restart alone gives just its sentence.
    QStringList parts;
    if (!task.interrupts.empty()) {
        QStringList names;
        for (const auto &name : task.interrupts)
            names << QString::fromStdString(name);
        parts << QStringLiteral("Interrupts: ") + names.join(QStringLiteral(", "));
    }
    if (task.restart)
        parts << QStringLiteral("A restart finishes it");
    return parts.join(QStringLiteral(" · "));
}

int ConfirmTaskRow::height(int width, const QWidget *widget) const
{
    const int column = taskTextColumn(QRect(0, 0, width, 0), widget).width();
    int used = Style::lineHeight(TextStyle::body) + Style::kLineSpacing +
        Style::wrappedHeight(TextStyle::callout, QString::fromStdString(task.fixes), column);
    // Without a detail neither the line nor the spacing before it is counted, matching the same
    // test in paint().
    if (const QString more = detail(); !more.isEmpty())
        used += Style::kLineSpacing + Style::wrappedHeight(TextStyle::callout, more, column);
    return Style::kRowMargin + used + Style::kRowMargin;
}

QRect ConfirmTaskRow::boxRect(const QRect &rect, const QWidget *widget) const
{
    const QSize box = CleanReviewCheckbox::size(widget);
    const int line = Style::lineHeight(TextStyle::body);
    // Centres the box on the title line, not on the whole row: a 16 high box on a 20 high line
    // starts 2 below the margin.
    return QRect(QPoint(rect.left() + Style::kSide, rect.top() + Style::kRowMargin + (line - box.height()) / 2), box);
}

void ConfirmTaskRow::paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const
{
    CleanReviewCheckbox { CleanReviewCheckbox::of(isOn), {}, {} }.paint(painter, boxRect(rect, widget), widget,
                                                                        enabled);
    const QRect column = taskTextColumn(rect, widget);
    const QColor secondary = Style::secondary(widget);
    int y = column.top();
    y += Style::drawLine(painter, QRect(column.left(), y, column.width(), 0), TextStyle::body, Style::primary(widget),
                         QString::fromStdString(task.title));
    y += Style::kLineSpacing;
    // The drawn height is added to y, so the detail starts below however many lines the fixes text
    // took.
    y += Style::drawWrapped(painter, QRect(column.left(), y, column.width(), 0), TextStyle::callout, secondary,
                            QString::fromStdString(task.fixes));
    if (const QString more = detail(); !more.isEmpty())
        Style::drawWrapped(painter, QRect(column.left(), y + Style::kLineSpacing, column.width(), 0),
                           TextStyle::callout, secondary, more);
}

QString ConfirmTaskRow::accessibleLabel() const
{
    return QString::fromStdString(task.title) + QStringLiteral(", ") + QString::fromStdString(task.fixes) +
        (isOn ? QStringLiteral(", ticked") : QStringLiteral(", not ticked"));
}

} // namespace sorvik
