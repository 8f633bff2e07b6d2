/*
 * Adds 14 px to the width the style asks for and keeps the height at 26 px or more: 60 × 22
 * becomes 74 × 26.
 */
#include "SorvikUI/controls/BorderedButton.h"

#include "SorvikUI/controls/PointerCursor.h"

namespace sorvik {
namespace {

constexpr int kExtraWidth = 14;

} // namespace

BorderedButton::BorderedButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    // In a dialog, Return would otherwise press this button while it has the focus.
    setAutoDefault(false);
    PointerCursor::apply(this);
}

QSize BorderedButton::sizeHint() const
{
    const QSize base = QPushButton::sizeHint();
    return { base.width() + kExtraWidth, std::max(base.height(), kHeight) };
}

} // namespace sorvik

#include "moc_BorderedButton.cpp"
