/*
 * Fills the shared message view with a fixed title, the given sentence and a button that runs the
 * page's retry callback.
 */
#include "SorvikUI/states/FailedView.h"

#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/states/MessageView.h"

#include <QVBoxLayout>

namespace sorvik {

// The button is declared before the message view and so exists when passed to it; swapping the
// members would hand over an uninitialised pointer.
FailedView::FailedView(const QString &message, std::function<void()> tryAgain, QWidget *parent)
    : QWidget(parent)
    , m_tryAgain(new ProminentButton(tr("Try Again")))
    , m_message(new MessageView(tr("The Scan Failed"), message, false, { m_tryAgain }, this))
{
    setObjectName(QStringLiteral("overview.failed"));
    m_tryAgain->setObjectName(QStringLiteral("overview.failed.tryAgain"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_message);
    connect(m_tryAgain, &QPushButton::clicked, this, [tryAgain = std::move(tryAgain)] {
        // A page may pass no callback; the click then does nothing.
        if (tryAgain)
            tryAgain();
    });
}

void FailedView::setMessage(const QString &message)
{
    m_message->setMessage(message);
}

} // namespace sorvik

#include "moc_FailedView.cpp"
