/*
 * Paints a copy's row and picks its tooltip, taking texts and flags from the CopiesModel roles.
 * layout() works out the rectangles for both paint() and helpEvent(), so a tooltip matches the
 * note drawn under the pointer. Clicks on the check box are left to QStyledItemDelegate, which
 * sends them to the model's setData().
 */
#include "Disk_Sorvik/files/CopyRowDelegate.h"

#include "Disk_Sorvik/files/CopiesModel.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace sorvik {
namespace {

constexpr int kCopyRowPadding = 8;
constexpr int kLineSpacing = 1;

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    // An option may come without a widget; the application's style then stands in.
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

// All the rectangles share the coordinates of option.rect. A note that does not apply is an empty
// rectangle, and the time has zero width when it is unknown.
struct CopyRowDelegate::Layout
{
    QRect check;
    QRect icon;
    QRect lines;
    QRect clone; // empty when the copy is no clone
    QRect otherNames;
    QRect time;
};

QString CopyRowDelegate::cloneHelp()
{
    return tr("Shares its storage with another copy. Deleting it frees nothing while that copy stays.");
}

QString CopyRowDelegate::otherNamesHelp()
{
    return tr("This file has other names (hard links). Deleting this name frees nothing while another stays.");
}

QSize CopyRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int lines = QFontMetrics(Typography::font(TextStyle::body)).height() + kLineSpacing +
        QFontMetrics(Typography::font(TextStyle::callout)).height();
    // Room for two lines even when a row has no trail, so that all rows are equally high. With
    // line heights of 17 and 14 the text takes 17 + 1 + 14 = 32, and the padding of 4 + 8 makes
    // the row 44.
    return { 300, std::max(kIconSide, lines) + 2 * 2 + 2 * 4 };
}

CopyRowDelegate::Layout CopyRowDelegate::layout(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    // Fills in that the item has a check box; without it the style would report no place for one.
    initStyleOption(&item, index);
    Layout at;
    // Where the style puts the check box is where the delegate takes its clicks.
    at.check = styleOf(option)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, option.widget);
    const QRect area = option.rect.adjusted(kCopyRowPadding, 0, -kCopyRowPadding, 0);
    // QRect::right() is the last pixel inside, hence the + 1. A box at x 10 and 16 wide has right
    // 25, so the icon starts at 36.
    at.icon = QRect(at.check.right() + 1 + kSpacing, area.center().y() - kIconSide / 2, kIconSide, kIconSide);

    const QFontMetrics body(Typography::font(TextStyle::body));
    // The first free x from the right, which moves left as the time and the notes are placed.
    int right = area.right() + 1;
    const QString time = index.data(CopiesModel::TimeRole).toString();
    const int timeWidth = body.horizontalAdvance(time);
    at.time = QRect(right - timeWidth, area.top(), timeWidth, area.height());
    // An unknown time costs no gap either, so the notes move to the very edge.
    right = at.time.left() - (time.isEmpty() ? 0 : kSpacing);
    const auto note = [&](bool shown, const QString &text) {
        if (!shown)
            return QRect();
        const int width = body.horizontalAdvance(text);
        const QRect rect(right - width, area.top(), width, area.height());
        right = rect.left() - kSpacing;
        return rect;
    };
    // The order of the calls sets the order on screen: Other Names lands next to the time and
    // Clone to its left.
    at.otherNames = note(index.data(CopiesModel::OtherNamesRole).toBool(), tr("Other Names"));
    at.clone = note(index.data(CopiesModel::CloneRole).toBool(), tr("Clone"));
    const int left = at.icon.right() + 1 + kSpacing;
    // Takes back the gap already subtracted and leaves 12 instead. With the leftmost note at 400,
    // right is 390 and the lines end at 388. The lower bound of 0 covers rows too narrow for any
    // text.
    at.lines = QRect(left, area.top(), std::max(0, right - 12 + kSpacing - left), area.height());
    return at;
}

void CopyRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Layout at = layout(option, index);
    QStyle *style = styleOf(option);
    painter->save();

    QStyleOptionViewItem check = option;
    initStyleOption(&check, index);
    // The primitive fills the option's rectangle, so the whole row must not be passed on.
    check.rect = at.check;
    check.state &= ~QStyle::State_HasFocus;
    // The primitive looks at the state flags rather than at checkState.
    check.state |= check.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const bool disabled = !(index.flags() & Qt::ItemIsUserCheckable);
    if (disabled) {
        // Drawn faded: the last copy of a set reads as one that cannot be ticked.
        check.state &= ~QStyle::State_Enabled;
        check.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);

    const QString path = index.data(CopiesModel::PathRole).toString();
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root has its slash at 0 and would leave an empty folder, so "/" is
    // used. In "/home/ann/a.txt" the slash is at 9, which gives "/home/ann".
    fileIcon(slash <= 0 ? QStringLiteral("/") : path.left(slash), false).paint(painter, at.icon);

    const QColor primary = option.palette.color(QPalette::Text);
    const QColor secondary = option.palette.color(QPalette::PlaceholderText);
    const QFont bodyFont = Typography::font(TextStyle::body);
    const QFont calloutFont = Typography::font(TextStyle::callout);
    const QFontMetrics body(bodyFont);
    const QFontMetrics callout(calloutFont);
    const QString trail = index.data(CopiesModel::TrailRole).toString();
    // Without a trail the name alone is centred in the row.
    const int height = trail.isEmpty() ? body.height() : body.height() + kLineSpacing + callout.height();
    const int top = at.lines.center().y() - height / 2;

    painter->setPen(primary);
    painter->setFont(bodyFont);
    painter->drawText(QRect(at.lines.left(), top, at.lines.width(), body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, at.lines.width()));
    painter->setPen(secondary);
    if (!at.clone.isEmpty())
        painter->drawText(at.clone, Qt::AlignVCenter, tr("Clone"));
    if (!at.otherNames.isEmpty())
        painter->drawText(at.otherNames, Qt::AlignVCenter, tr("Other Names"));
    painter->drawText(at.time, Qt::AlignRight | Qt::AlignVCenter, index.data(CopiesModel::TimeRole).toString());
    if (!trail.isEmpty()) {
        // Changed only now because the notes and the time were measured in the body font and have
        // to be drawn in it.
        painter->setFont(calloutFont);
        painter->drawText(
            QRect(at.lines.left(), top + body.height() + kLineSpacing, at.lines.width(), callout.height()),
            Qt::AlignLeft | Qt::AlignVCenter, callout.elidedText(trail, Qt::ElideLeft, at.lines.width()));
    }
    // The view uses the same painter for the next row, which must not inherit this pen and font.
    painter->restore();
}

bool CopyRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Layout at = layout(option, index);
    QString help = index.data(Qt::ToolTipRole).toString();
    // An empty rectangle contains no point, so a note that is not shown cannot match and the path
    // stays as the help.
    if (at.clone.contains(event->pos()))
        help = cloneHelp();
    else if (at.otherNames.contains(event->pos()))
        help = otherNamesHelp();
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace sorvik

#include "moc_CopyRowDelegate.cpp"
