/*
 * Measures and paints a list row from the model's roles. sizeHint and paint work out the text
 * height with the same fonts, line gap and padding, so a change to one must be made in the other
 * or rows clip. paint lays the fixed-width columns out from the right edge and the icon from the
 * left, and the name and its note get what is left between them. The bar's colour does not come
 * through a role but straight from m_model by row number, so the indexes passed in must be that
 * model's own rows.
 */
#include "Disk_Sorvik/overview/browser/FolderRowDelegate.h"

#include "Disk_Sorvik/overview/ShareBar.h"
#include "Disk_Sorvik/overview/browser/FolderRowModel.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>

namespace sorvik {
namespace {

constexpr int kPadding = 6;
constexpr int kLineGap = 1;

} // namespace

FolderRowDelegate::FolderRowDelegate(const FolderRowModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{ }

QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // With a body font 16 high and a callout font 15 high, a row with a note needs 16 + 1 + 15 =
    // 32, plus 12 of padding, so 44. Without a note the icon decides: max(16, 18 + 4) + 12 = 34.
    const QFontMetrics body(Typography::font(TextStyle::body));
    const QFontMetrics callout(Typography::font(TextStyle::callout));
    const bool note = !index.data(FolderRowModel::noteRole).toString().isEmpty();
    const int text = body.height() + (note ? kLineGap + callout.height() : 0);
    return { 400, std::max(text, kIconSide + 4) + kPadding * 2 };
}

void FolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The font, pen, brush and render hint changed below must not leak into whatever the view
    // paints next with this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QWidget *view = option.widget;
    const Look look = lookOf(view);
    const QRect rect = option.rect.adjusted(4, 0, -4, 0);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::accent.resolve(look, 0.16));
        painter->drawRoundedRect(QRectF(option.rect).adjusted(0, 1, 0, -1), 6, 6);
    }
    // Drawn after the selection fill and with the same inset, so the ring lies on top of the fill
    // and follows its edge.
    if (FocusRing::showsOn(option))
        FocusRing::paint(*painter, QRectF(option.rect).adjusted(0, 1, 0, -1), 6, view);
    const QRect area = rect.adjusted(4, kPadding, -4, -kPadding);
    const QFont bodyFont = Typography::font(TextStyle::body);
    const QFont calloutFont = Typography::font(TextStyle::callout);
    const QFontMetrics body(bodyFont);
    const QFontMetrics callout(calloutFont);

    const QRect icon(area.left(), area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    fileIcon(index.data(FolderRowModel::pathRole).toString(), index.data(FolderRowModel::isFileRole).toBool())
        .paint(painter, icon);

    // QRect::right() is the last pixel inside, so 1 is added to get the edge itself. In a row 400
    // wide starting at 0 the edge is 392: the percent starts at 348, the size at 258 and the share
    // bar at 128.
    int right = area.right() + 1;
    const QRect percent(right - kPercentWidth, area.top(), kPercentWidth, area.height());
    right = percent.left() - kSpacing;
    const QRect size(right - kSizeWidth, area.top(), kSizeWidth, area.height());
    right = size.left() - kSpacing;
    const int shareLeft = right - kShareWidth;
    const QRectF share(shareLeft, area.center().y() - ShareBar::kHeight / 2.0, kShareWidth, ShareBar::kHeight);

    painter->setFont(bodyFont);
    painter->setPen(Theme::ink.resolve(look));
    painter->drawText(size, Qt::AlignRight | Qt::AlignVCenter, index.data(FolderRowModel::sizeRole).toString());
    painter->setPen(Theme::inkSecondary.resolve(look));
    painter->drawText(percent, Qt::AlignRight | Qt::AlignVCenter, index.data(FolderRowModel::percentRole).toString());

    ShareBar::draw(*painter, share, index.data(FolderRowModel::fractionRole).toDouble(),
                   m_model.color(index.row()).resolve(look), look);

    const int textLeft = icon.right() + 1 + kSpacing;
    // The name absorbs a lack of width because the columns are fixed. In the 400 wide row it runs
    // from 36 to 116, 12 short of the share bar, so 80 wide; in a very narrow row the width stops
    // at 0 instead of going negative.
    const int textWidth = std::max(0, shareLeft - 12 - textLeft);
    const QString note = index.data(FolderRowModel::noteRole).toString();
    const int textHeight = body.height() + (note.isEmpty() ? 0 : kLineGap + callout.height());
    const int top = area.center().y() - textHeight / 2;
    painter->setPen(Theme::ink.resolve(look));
    painter->drawText(QRect(textLeft, top, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textWidth));
    if (!note.isEmpty()) {
        painter->setFont(calloutFont);
        painter->setPen(Theme::inkSecondary.resolve(look));
        painter->drawText(QRect(textLeft, top + body.height() + kLineGap, textWidth, callout.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, callout.elidedText(note, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

} // namespace sorvik

#include "moc_FolderRowDelegate.cpp"
