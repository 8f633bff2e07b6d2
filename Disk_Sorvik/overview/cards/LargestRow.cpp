/*
 * Turns one large item into three display strings at construction, then draws them by hand as a
 * clickable row. Painting and the accessible name both use those stored strings, so nothing is
 * formatted again on a repaint. The height hint and the painting share the same fonts, padding and
 * line gap, and must change together or the two lines of text stop fitting.
 */
#include "Disk_Sorvik/overview/cards/LargestRow.h"

#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QPainter>

#include <filesystem>

namespace sorvik {
namespace {

constexpr int kRowPadding = 5;
constexpr int kRowSpacing = 10;
constexpr int kLineGap = 1;

// A path with no file name, such as "/" or one ending in a slash, is shown whole rather than as an
// empty name.
QString lastComponent(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return qtText(PathText::shown(name.empty() ? path : name));
}

} // namespace

// The strings are built from m_item because item has already been moved from; m_item must stay
// declared before them.
LargestRow::LargestRow(LargeItem item, const std::string &home, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_name(lastComponent(m_item.path.display))
    , m_location(qtText(Format::location(m_item.path.display, home)))
    , m_size(qtText(Format::bytes(m_item.allocatedBytes)))
{
    setObjectName(QStringLiteral("overview.largest.row"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_name + QStringLiteral(", ") + m_location + QStringLiteral(", ") + m_size);
    PointerCursor::apply(this);
}

QSize LargestRow::sizeHint() const
{
    // With a body height of 17 and a callout height of 15, the row is 10 + 17 + 1 + 15 = 43 high.
    const QFontMetrics body(Typography::font(TextStyle::body));
    const QFontMetrics callout(Typography::font(TextStyle::callout));
    return { 240, kRowPadding * 2 + body.height() + kLineGap + callout.height() };
}

QSize LargestRow::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void LargestRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(0, kRowPadding, 0, -kRowPadding);
    const QFont bodyFont = Typography::font(TextStyle::body);
    const QFont calloutFont = Typography::font(TextStyle::callout);
    const QFontMetrics body(bodyFont);
    const QFontMetrics callout(calloutFont);

    const QRect icon(area.left(), area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    fileIcon(qtText(m_item.path.display), m_item.kind == LargeItem::Kind::file).paint(&painter, icon);

    const int sizeWidth = body.horizontalAdvance(m_size);
    const QRect size(area.right() - sizeWidth, area.top(), sizeWidth, area.height());
    painter.setFont(bodyFont);
    painter.setPen(Theme::ink.resolve(this));
    painter.drawText(size, Qt::AlignVCenter | Qt::AlignRight, m_size);

    // QRect::right() is the last pixel inside, hence the + 1: an icon at 0 ends at 17, so the text
    // starts at 28.
    const int textLeft = icon.right() + 1 + kRowSpacing;
    // The size keeps its full width and the text gets what is left, never less than 0 in a narrow
    // row.
    const int textWidth = std::max(0, size.left() - 8 - textLeft);
    const int textTop = area.center().y() - (body.height() + kLineGap + callout.height()) / 2;
    painter.drawText(QRect(textLeft, textTop, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     body.elidedText(m_name, Qt::ElideMiddle, textWidth));
    painter.setFont(calloutFont);
    painter.setPen(Theme::inkSecondary.resolve(this));
    painter.drawText(QRect(textLeft, textTop + body.height() + kLineGap, textWidth, callout.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, callout.elidedText(m_location, Qt::ElideMiddle, textWidth));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent.resolve(this), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so the outer half of the 2-wide pen is not clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace sorvik

#include "moc_LargestRow.cpp"
