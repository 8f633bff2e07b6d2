/*
 * Switches one stacked layout between two faces, a message view and a centred spinner. Both are
 * built once and reused, and the busy state is read back from the layout's current index instead
 * of a flag of its own.
 */
#include "SorvikUI/states/PageMessage.h"

#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/states/MessageView.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvik {

PageMessage::PageMessage(QWidget *parent)
    : QWidget(parent)
    , m_action(new ProminentButton)
    , m_view(new MessageView({}, {}, false, { m_action }))
    , m_spinner(new Spinner(kSpinnerSide))
    , m_faces(new QStackedLayout(this))
{
    m_action->setObjectName(QStringLiteral("message.action"));
    auto *wait = new QWidget;
    auto *column = new QVBoxLayout(wait);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The order matters: the message gets index 0 and the wait face index 1, the number showBusy
    // and isBusy use.
    m_faces->addWidget(m_view);
    m_faces->addWidget(wait);
    // The message has no texts yet, so the spinner stands first.
    showBusy();
}

// Hides QWidget::show(), so callers making the widget visible need setVisible(true).
void PageMessage::show(const QString &title, const QString &message, const QString &action)
{
    m_view->setTitle(title);
    m_view->setMessage(message);
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
    setAccessibleName(title);
    m_faces->setCurrentWidget(m_view);
}

void PageMessage::showBusy()
{
    // Clears the last message's title, which would otherwise still be announced during the wait.
    setAccessibleName({});
    m_faces->setCurrentIndex(1);
}

QLabel *PageMessage::title() const
{
    return m_view->title();
}

QLabel *PageMessage::message() const
{
    return m_view->message();
}

bool PageMessage::isBusy() const
{
    return m_faces->currentIndex() == 1;
}

} // namespace sorvik

#include "moc_PageMessage.cpp"
