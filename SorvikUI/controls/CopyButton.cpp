/*
 * Puts the value on the clipboard and remembers it as the copied one. The icon follows from
 * comparing the two, so a click, a new value, the end of the delay and a palette change all lead
 * to refreshIcon().
 */
#include "SorvikUI/controls/CopyButton.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace sorvik {
namespace {

constexpr QSize kSymbolSize(14, 14);

} // namespace

CopyButton::CopyButton(const QString &help, const QString &value, QWidget *parent, std::chrono::milliseconds feedback)
    : QToolButton(parent)
    , m_value(value)
    , m_feedback(feedback)
{
    setAutoRaise(true);
    setToolTip(help);
    setAccessibleName(help);
    setIconSize(kSymbolSize);
    PointerCursor::apply(this);
    // With the button as its context, the timer drops the call if the button is deleted first.
    m_delay = [this](std::chrono::milliseconds delay, std::function<void()> call) {
        QTimer::singleShot(delay, this, std::move(call));
    };
    connect(this, &QToolButton::clicked, this, &CopyButton::copy);
    refreshIcon();
}

void CopyButton::setValue(const QString &value)
{
    // A different value brings the copy symbol back at once, without waiting for the delay.
    m_value = value;
    refreshIcon();
}

void CopyButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_value);
    // The delayed call needs the text as it was at the click, since setValue() may replace m_value
    // meanwhile.
    const QString copied = m_value;
    m_copiedValue = copied;
    refreshIcon();
    // A later copy of another value keeps its own checkmark; this one clears only its own.
    QPointer<CopyButton> self(this);
    m_delay(m_feedback, [self, copied] {
        if (!self || self->m_copiedValue != copied)
            return;
        // Empty, the optional equals no value, not even an empty string, so the checkmark goes.
        self->m_copiedValue.reset();
        self->refreshIcon();
    });
}

void CopyButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // The accent colour is fixed into the icon when it is made, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
}

void CopyButton::refreshIcon()
{
    const char *symbol = showsCheckmark() ? "checkmark" : "doc.on.doc";
    setIcon(Icons::tinted(symbol, kSymbolSize, Theme::accent.resolve(this), devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_CopyButton.cpp"
