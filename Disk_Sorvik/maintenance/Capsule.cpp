/*
 * Paints a text on a rounded background and sizes itself to fit, with room for a small spinner in
 * front. textLeft() decides where the text starts, and both sizeHint() and paintEvent() use it, so
 * the measured and the painted layout agree. The spinner's own hidden state records whether the
 * capsule is spinning; there is no separate flag.
 */
#include "Disk_Sorvik/maintenance/Capsule.h"

#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kSidePadding = 9;
constexpr int kVerticalPadding = 2;
constexpr int kSpinnerGap = 5;

} // namespace

Capsule::Capsule(ThemeColor ink, ThemeColor fill, QWidget *parent)
    : QWidget(parent)
    , m_ink(ink)
    , m_fill(fill)
    , m_spinner(new Spinner(Spinner::kMini, this))
{
    setFont(Typography::font(TextStyle::callout));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setColor(ink);
    m_spinner->hide();
}

void Capsule::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed to the hint, which depends on the text, so the parent layout has to
    // be told to ask again.
    updateGeometry();
    update();
}

void Capsule::setColors(ThemeColor ink, ThemeColor fill)
{
    m_ink = ink;
    m_fill = fill;
    m_spinner->setColor(ink);
    update();
}

void Capsule::setSpinning(bool spinning)
{
    if (spinning == isSpinning())
        return;
    m_spinner->setVisible(spinning);
    // The spinner is in no layout, so it is placed by hand: at the left padding, centred in the
    // hinted height.
    m_spinner->move(kSidePadding, (sizeHint().height() - m_spinner->height()) / 2);
    updateGeometry();
    update();
}

bool Capsule::isSpinning() const
{
    // Uses isHidden() because isVisible() would also be false while the capsule's window is not
    // shown yet, and the text would then be measured without the spinner.
    return !m_spinner->isHidden();
}

int Capsule::textLeft() const
{
    return kSidePadding + (isSpinning() ? m_spinner->width() + kSpinnerGap : 0);
}

QSize Capsule::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 40 pixels wide needs 9 + 40 + 9 = 58 pixels; a spinner adds its width and a gap of 5.
    return { textLeft() + metrics.horizontalAdvance(m_text) + kSidePadding, metrics.height() + 2 * kVerticalPadding };
}

void Capsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, m_fill.resolve(this));
    painter.setPen(m_ink.resolve(this));
    painter.drawText(rect().adjusted(textLeft(), 0, -kSidePadding, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace sorvik

#include "moc_Capsule.cpp"
