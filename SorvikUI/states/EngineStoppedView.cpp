/*
 * Wraps the shared message view around a Restart button whose click runs the page's callback.
 * Later calls change the sentence alone; title and button stay as built.
 */
#include "SorvikUI/states/EngineStoppedView.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/states/MessageView.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {

// The button must be created before the message view, which receives it as an action; the members'
// declaration order ensures that. It starts without a parent and gets one from the message view's
// layout.
EngineStoppedView::EngineStoppedView(const QString &message, std::function<void()> restart, QWidget *parent)
    : QWidget(parent)
    , m_restart(new QPushButton(tr("Restart")))
    , m_message(
          new MessageView(tr("Disk Sorvik stopped working in the background."), message, false, { m_restart }, this))
{
    setObjectName(QStringLiteral("overview.engineStopped"));
    m_restart->setObjectName(QStringLiteral("overview.engineStopped.restart"));
    PointerCursor::apply(m_restart);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_message);
    connect(m_restart, &QPushButton::clicked, this, [restart = std::move(restart)] {
        if (restart)
            restart();
    });
}

void EngineStoppedView::setMessage(const QString &message)
{
    m_message->setMessage(message);
}

} // namespace sorvik

#include "moc_EngineStoppedView.cpp"
