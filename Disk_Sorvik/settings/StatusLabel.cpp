/*
 * Paints a fixed-size row of one tinted icon and one line of text. The constructor sets the font
 * that sizeHint() measures, and the fixed size policy holds the label to that hint. Colours are
 * resolved at each paint.
 */
#include "Disk_Sorvik/settings/StatusLabel.h"

#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>

namespace sorvik {
namespace {

constexpr int kIconSize = 14;

} // namespace

StatusLabel::StatusLabel(const QString &text, std::string symbol, ThemeColor tint, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
{
    setObjectName(QStringLiteral("statusLabel"));
    setFont(Typography::font(TextStyle::body));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 40 pixels wide gives 14 + 5 + 40 + 1 = 60.
    return { kIconSize + kSpacing + metrics.horizontalAdvance(m_text) + 1, std::max(kIconSize, metrics.height()) };
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centres the icon: in a label 20 pixels high it starts at y = 3.
    const QRect icon(0, (height() - kIconSize) / 2, kIconSize, kIconSize);
    painter.drawPixmap(icon, Icons::tinted(m_symbol, icon.size(), m_tint.resolve(this), devicePixelRatioF()));
    painter.setPen(Theme::inkSecondary.resolve(this));
    painter.drawText(rect().adjusted(kIconSize + kSpacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace sorvik

#include "moc_StatusLabel.cpp"
