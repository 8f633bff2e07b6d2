/*
 * Paints a track with a knob from the button's checked, pressed, focused and enabled states, and
 * describes the switch to assistive technologies. The checked state kept by QAbstractButton is the
 * only on/off state: both the painting and SwitchAccessible read it. A toggle asked for by a
 * screen reader goes through click(), so it takes the same path as the pointer.
 */
#include "SorvikUI/controls/SwitchButton.h"

#include "SorvikUI/accessibility/AccessibleFactory.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kWidth = 36;
constexpr int kSwitchHeight = 20;
constexpr qreal kKnobInset = 2;

// Owners hear the user through clicked(), never through toggled() (which their own refresh sets off),
// so the switch's toggle action clicks it, exactly as the pointer and Space do.
class SwitchAccessible : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(SwitchButton *button)
        : QAccessibleWidget(button, QAccessible::CheckBox)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        // The toggle is listed ahead of the base class's actions, and left out while the switch is
        // disabled.
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != toggleAction())
            return QAccessibleWidget::doAction(name);
        if (widget()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The cast holds because the constructor accepts nothing but a SwitchButton.
    SwitchButton *button() const { return static_cast<SwitchButton *>(widget()); }
};

} // namespace

SwitchButton::SwitchButton(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
{
    installAccessibleInterface<SwitchButton, SwitchAccessible>();
    setCheckable(true);
    setAccessibleName(name);
    // Reachable by Tab as well as by a click, whatever the platform style prefers for buttons.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointerCursor::apply(this);
}

QSize SwitchButton::sizeHint() const
{
    // Two pixels are left on each side of the track, which paintEvent() places at (2, 2). The
    // focus outline, 2 wide and centred on the track's edge, needs one of them.
    return { kWidth + 4, kSwitchHeight + 4 };
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track(2, 2, kWidth, kSwitchHeight);
    QPainterPath shape;
    // A radius of half the height makes the ends full semicircles.
    shape.addRoundedRect(track, kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    QColor fill = isChecked() ? Theme::accent.resolve(look) : Theme::muted.resolve(look, 0.45);
    if (isDown())
        fill = fill.darker(112);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent.resolve(look, 0.5), 2));
        painter.drawPath(shape);
    }
    const qreal knob = kSwitchHeight - 2 * kKnobInset;
    // The knob is 16 across. Off, it starts at 2 + 2 = 4; on, at 38 - 2 - 16 = 20. QRectF::right()
    // is the true edge, so no pixel has to be added as with QRect.
    const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    const QRectF circle(x, track.top() + kKnobInset, knob, knob);
    // Drops the focus pen, which would otherwise outline the knob too.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // The shadow goes down first, slightly lower, so the white knob covers all but its bottom rim.
    painter.drawEllipse(circle.translated(0, 0.75));
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
}

} // namespace sorvik

#include "moc_SwitchButton.cpp"
