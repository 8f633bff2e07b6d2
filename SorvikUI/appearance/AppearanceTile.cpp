/*
 * Paints an appearance choice as a checkable button, with all geometry derived from the framed
 * rectangle at the top of the tile. paintEvent() works from back to front: shadow, miniature,
 * hairline border, selection ring, title and focus outline. The checked state of the button
 * decides both the ring and the title colour, so no separate selection flag is kept.
 */
#include "SorvikUI/appearance/AppearanceTile.h"

#include "SorvikUI/appearance/MiniWindow.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr double kMiniRadius = 7;
constexpr double kRingRadius = 10;
constexpr double kRingWidth = 2.5;
constexpr double kPressedOpacity = 0.7;

// The miniature plus padding, 82 by 56, centred across the tile. A long title can make the tile
// wider than this, and the frame then stays in the middle.
QRectF framedRect(const QWidget *tile)
{
    const double width = AppearanceTile::kMiniWidth + 2 * AppearanceTile::kPadding;
    return QRectF((tile->width() - width) / 2, 0, width, AppearanceTile::kMiniHeight + 2 * AppearanceTile::kPadding);
}

// The half of rect below the line through its centre square to the top-left/bottom-right direction.
QPainterPath lowerRightHalf(const QRectF &rect)
{
    const double w = rect.width();
    const double h = rect.height();
    // Makes the edge perpendicular to the diagonal. For 76 by 50 the shift is 2500 / 152, about
    // 16.4, so the edge runs from x 54.4 at the top to 21.6 at the bottom, through the centre at
    // 38.
    const double shift = h * h / (2 * w);
    QPainterPath half;
    half.moveTo(rect.left() + w / 2 + shift, rect.top());
    half.lineTo(rect.topRight());
    half.lineTo(rect.bottomRight());
    half.lineTo(rect.left() + w / 2 - shift, rect.bottom());
    half.closeSubpath();
    return half;
}

void shadow(QPainter &painter, const QRectF &rect)
{
    // A soft 1.5 px shadow, 0.5 px down, at 12 % black in total.
    painter.setPen(Qt::NoPen);
    // Two passes of alpha 15 (about 6 % each) overlap near the miniature, while only the wider one
    // reaches the outer rim, which gives the soft edge.
    for (double spread : { 1.5, 0.75 }) {
        painter.setBrush(QColor(0, 0, 0, 15));
        const QRectF r = rect.translated(0, 0.5).adjusted(-spread, -spread, spread, spread);
        painter.drawRoundedRect(r, kMiniRadius + spread, kMiniRadius + spread);
    }
}

} // namespace

AppearanceTile::AppearanceTile(AppAppearance::Choice option, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_option(option)
{
    setCheckable(true);
    setChecked(isSelected);
    setText(AppAppearance::title(option));
    setAccessibleName(text());
    setFont(Typography::font(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key only: a click selects the tile without giving it the focus outline.
    setFocusPolicy(Qt::TabFocus);
}

QSize AppearanceTile::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(kMiniWidth + 2 * kPadding, metrics.horizontalAdvance(text()));
    // Must match the layout in paintEvent(), which starts the title at 50 + 6 + 7 = 63 and leaves
    // it the rest of the height.
    return { width, kMiniHeight + 2 * kPadding + kSpacing + metrics.height() };
}

void AppearanceTile::paintMiniature(QPainter &painter, const QRectF &rect) const
{
    const QColor accent = Theme::accent.resolve(this);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, kMiniRadius, kMiniRadius);
    painter.setClipPath(clip);
    const bool dark = m_option == AppAppearance::Choice::dark;
    MiniWindow::paint(painter, rect, dark ? MiniWindow::Palette::dark() : MiniWindow::Palette::light(), accent);
    if (m_option == AppAppearance::Choice::automatic) {
        // setClipPath() replaces the earlier clip, so the half is intersected with the rounded
        // shape; otherwise the dark layer would have square corners.
        painter.setClipPath(clip.intersected(lowerRightHalf(rect)));
        MiniWindow::paint(painter, rect, MiniWindow::Palette::dark(), accent);
    }
    painter.restore();
}

void AppearanceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain button's only feedback: the whole tile dims while it is held down.
    painter.setOpacity(isDown() ? kPressedOpacity : 1);
    const QRectF framed = framedRect(this);
    const QRectF mini = framed.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    shadow(painter, mini);
    paintMiniature(painter, mini);
    painter.setPen(QPen(Theme::ink.resolve(lookOf(this), 0.16), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 0.5 pen, so the whole border falls inside the miniature's edge.
    painter.drawRoundedRect(mini.adjusted(0.25, 0.25, -0.25, -0.25), kMiniRadius - 0.25, kMiniRadius - 0.25);

    if (isChecked()) {
        // A pen is centred on its path: moving in by 1.25 keeps the 2.5 wide ring within the
        // frame, and the radius shrinks by as much to keep its outer corner at 10.
        const double inset = kRingWidth / 2;
        painter.setPen(QPen(Theme::accent.resolve(this), kRingWidth));
        painter.drawRoundedRect(framed.adjusted(inset, inset, -inset, -inset), kRingRadius - inset,
                                kRingRadius - inset);
    }

    const ThemeColor titleColor = isChecked() ? Theme::ink : Theme::inkSecondary;
    painter.setPen(titleColor.resolve(this));
    painter.setFont(font());
    const QRectF title(0, framed.bottom() + kSpacing, width(), height() - framed.bottom() - kSpacing);
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, text());

    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent.resolve(lookOf(this), 0.5), 1, Qt::DotLine));
        painter.drawRoundedRect(framed.adjusted(0.5, 0.5, -0.5, -0.5), kRingRadius, kRingRadius);
    }
}

} // namespace sorvik

#include "moc_AppearanceTile.cpp"
