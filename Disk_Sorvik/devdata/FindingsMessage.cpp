/*
 * Builds a centred column of spinner, title, message and button once, then lets each call of
 * show() refill it and hide the parts that have nothing to say. Whether the page is busy is kept
 * nowhere but in the spinner's own visibility, and a click on the button leaves as the pressed
 * signal.
 */
#include "Disk_Sorvik/devdata/FindingsMessage.h"

#include "Disk_Sorvik/maintenance/ThemedLabel.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"

#include <QVBoxLayout>

namespace sorvik {

FindingsMessage::FindingsMessage(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 20, 40, 20);
    column->setSpacing(8);
    // One part of stretch here and two at the end put a third of the spare height above the
    // content, so it sits a little above the middle.
    column->addStretch(1);
    m_spinner = new Spinner;
    m_title = new ThemedLabel({}, TextStyle::title2, Theme::ink);
    m_title->setAlignment(Qt::AlignCenter);
    m_message = &(new ThemedLabel({}, TextStyle::body, Theme::inkSecondary))->wrapping();
    m_message->setAlignment(Qt::AlignCenter);
    m_button = new ProminentButton;
    connect(m_button, &QPushButton::clicked, this, &FindingsMessage::pressed);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addSpacing(6);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

void FindingsMessage::show(const QString &title, const QString &message, const QString &button, bool busy)
{
    m_title->showText(title);
    m_title->setVisible(!title.isEmpty());
    m_message->showText(message);
    m_message->setVisible(!message.isEmpty());
    m_button->setText(button);
    m_button->setVisible(!button.isEmpty());
    m_spinner->setVisible(busy);
    setAccessibleName(title);
}

void FindingsMessage::setButtonEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}

bool FindingsMessage::isBusy() const
{
    // isHidden() reads the spinner's own flag, so the answer also holds while the page itself is
    // off screen, when isVisible() would be false.
    return !m_spinner->isHidden();
}

} // namespace sorvik
