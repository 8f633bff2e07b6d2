/*
 * Measures, paints and describes one row of the list of things to delete. height() and paint()
 * share itemTextColumn(), details() and the same spacings, so wrapped text gets exactly the room
 * it was measured for; a change to one has to be made in the other. boxRect() places the tick box
 * for paint() and for callers that need to know where it is.
 */
#include "Disk_Sorvik/approval/ConfirmItemRow.h"

#include "Disk_Sorvik/review/CleanReviewCheckbox.h"
#include "Disk_Sorvik/review/ConfirmRowStyle.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QPainter>

namespace sorvik {
namespace {

using Style = ConfirmRowStyle;

// Where the text column starts and how wide it is, after the box and the icon, before the size.
QRect itemTextColumn(const QRect &rect, const QWidget *widget)
{
    const int left = rect.left() + Style::kSide + CleanReviewCheckbox::size(widget).width() + Style::kSpacing +
        ConfirmItemRow::kIconBox.width() + Style::kSpacing;
    // QRect::right() is the last pixel inside, so + 1 gives the edge: a rect at 0 that is 400 wide
    // has right() 399. A row too narrow for its parts still gets a column 1 wide.
    const int right = rect.right() + 1 - Style::kSide - Style::kSizeWidth - Style::kBeforeSize;
    return QRect(left, rect.top() + Style::kRowMargin, std::max(1, right - left), rect.height());
}

} // namespace

QString ConfirmItemRow::path() const
{
    return qtText(PathText::tilde(row.path, home.toStdString()));
}

QString ConfirmItemRow::size() const
{
    return qtText(Format::bytes(row.allocatedBytes));
}

QStringList ConfirmItemRow::details() const
{
    QStringList lines;
    // The explanation and the after-deleting line need detailed; the note does not. A text that is
    // absent adds no line.
    if (detailed && row.explanation)
        lines << qtText(*row.explanation);
    if (detailed && row.regenerates)
        lines << QStringLiteral("After deleting: ") + qtText(*row.regenerates);
    if (row.note)
        lines << qtText(*row.note);
    return lines;
}

int ConfirmItemRow::height(int width, const QWidget *widget) const
{
    // The column's width follows from the row's width alone, so an empty rect at the origin will
    // do.
    const int column = itemTextColumn(QRect(0, 0, width, 0), widget).width();
    int used = Style::lineHeight(TextStyle::body) + Style::kLineSpacing + Style::lineHeight(TextStyle::callout);
    for (const QString &line : details())
        used += Style::kLineSpacing + Style::wrappedHeight(TextStyle::callout, line, column);
    return Style::kRowMargin + std::max(used, kIconBox.height()) + Style::kRowMargin;
}

QRect ConfirmItemRow::boxRect(const QRect &rect, const QWidget *widget) const
{
    const QSize box = CleanReviewCheckbox::size(widget);
    const int line = Style::lineHeight(TextStyle::body);
    // Centred on the title's line, not on the whole row: a 16 high box on a 20 high line starts 2
    // below the margin.
    return QRect(QPoint(rect.left() + Style::kSide, rect.top() + Style::kRowMargin + (line - box.height()) / 2), box);
}

void ConfirmItemRow::paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const
{
    const QRect box = boxRect(rect, widget);
    // A fixed row shows its tick but is drawn disabled even while the list takes input.
    CleanReviewCheckbox { CleanReviewCheckbox::of(isOn), {}, {} }.paint(painter, box, widget, enabled && !row.fixed);

    const int line = Style::lineHeight(TextStyle::body);
    const QRect iconBox(
        QPoint(box.right() + 1 + Style::kSpacing, rect.top() + Style::kRowMargin + (line - kIconBox.height()) / 2),
        kIconBox);
    // Lines up the two centres: an 18 wide icon in the 40 wide box is moved 11 to the right,
    // leaving 11 on either side.
    if (!icon.isNull())
        icon.paint(&painter,
                   QRect(QPoint(), iconSize).translated(iconBox.center() - QRect(QPoint(), iconSize).center()));

    const QRect column = itemTextColumn(rect, widget);
    const QColor secondary = Style::secondary(widget);
    // y moves down by what each draw call returns plus kLineSpacing, in the order height() adds
    // the parts up.
    int y = column.top();
    y += Style::drawLine(painter, QRect(column.left(), y, column.width(), 0), TextStyle::body, Style::primary(widget),
                         qtText(PathText::shown(row.title)));
    y += Style::kLineSpacing;
    y += Style::drawLine(painter, QRect(column.left(), y, column.width(), 0), TextStyle::callout, secondary, path(),
                         Qt::ElideMiddle);
    for (const QString &detail : details()) {
        y += Style::kLineSpacing;
        y += Style::drawWrapped(painter, QRect(column.left(), y, column.width(), 0), TextStyle::callout, secondary,
                                detail);
    }

    // Starts kBeforeSize after the text column's end, on the title's line.
    const QRect sizeBox(rect.right() + 1 - Style::kSide - Style::kSizeWidth, column.top(), Style::kSizeWidth, line);
    Style::drawLine(painter, sizeBox, TextStyle::body, Style::primary(widget), size(), Qt::ElideLeft, Qt::AlignRight);
}

QString ConfirmItemRow::accessibleLabel() const
{
    QString label = qtText(PathText::shown(row.title)) + QStringLiteral(", ") + path() + QStringLiteral(", ") + size() +
        (isOn ? QStringLiteral(", ticked") : QStringLiteral(", not ticked"));
    if (row.fixed)
        label += QStringLiteral(", always included");
    return label;
}

} // namespace sorvik
