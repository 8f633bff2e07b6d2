/*
 * Draws a fixed-size link button in one of three styles and turns a click into a signal that
 * carries its URL. The constructor hands the text and font to the base button; sizeHint and
 * paintEvent both read them back from there, so measuring and drawing work from the same values.
 * The symbol's side and the gap constant are shared by the two as well, so a change to either must
 * suit both.
 */
#include "SorvikWidgetViews/widget/WidgetLink.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sorvik {
namespace {

constexpr int kCapsuleInsetX = 10;
constexpr int kCapsuleInsetY = 4;
constexpr int kSymbolGap = 3;

} // namespace

WidgetLink::WidgetLink(Style style, QString url, const QString &text, std::string symbol, const QFont &font, QColor ink,
                       QColor fill, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_url(std::move(url))
    , m_symbol(std::move(symbol))
    , m_ink(std::move(ink))
    , m_fill(std::move(fill))
{
    setText(text);
    setFont(font);
    // Layouts neither stretch nor shrink the control: sizeHint leaves room for exactly what
    // paintEvent draws.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    PointerCursor::apply(this);
    connect(this, &QAbstractButton::clicked, this, [this] { emit opened(m_url); });
}

int WidgetLink::symbolSide() const
{
    // The symbol is a square as tall as the font's ascent, rounded up to whole pixels so that it
    // grows with the text.
    return int(std::ceil(QFontMetricsF(font()).ascent()));
}

QSize WidgetLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text())));
    const int lineHeight = int(std::ceil(metrics.height()));
    switch (m_style) {
    case Style::capsule:
        return { textWidth + 2 * kCapsuleInsetX, lineHeight + 2 * kCapsuleInsetY };
    case Style::text:
        return { textWidth + kSymbolGap + symbolSide(), lineHeight };
    case Style::symbol:
        break;
    }
    return { symbolSide(), lineHeight };
}

void WidgetLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    const int side = symbolSide();
    // Centres the square vertically: a height of 17 and a side of 13 put its top at 2.
    const QRect symbolBox(QPoint(0, (height() - side) / 2), QSize(side, side));
    switch (m_style) {
    case Style::capsule: {
        QPainterPath capsule;
        // A radius of half the height makes both ends full half circles.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, m_fill);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    case Style::text: {
        // Undoes the sum in sizeHint: text 60 wide with a side of 12 gives a width of 75, and
        // taking off 12 + 3 leaves the label its 60.
        const QRect label = rect().adjusted(0, 0, -(side + kSymbolGap), 0);
        painter.setPen(m_ink);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        painter.drawPixmap(symbolBox.translated(width() - side, 0),
                           Icons::tinted(m_symbol, symbolBox.size(), m_ink, devicePixelRatioF()));
        return;
    }
    case Style::symbol:
        painter.drawPixmap(symbolBox, Icons::tinted(m_symbol, symbolBox.size(), m_ink, devicePixelRatioF()));
        return;
    }
}

} // namespace sorvik

#include "moc_WidgetLink.cpp"
