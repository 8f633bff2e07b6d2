#pragma once
// A page's content after the last scan failed: the engine's sentence and a way to try again.

#include <QWidget>

#include <functional>

class QPushButton;

namespace sorvik {

class MessageView;

class FailedView : public QWidget
{
    Q_OBJECT
public:
    // tryAgain: starts the scan again.
    FailedView(const QString &message, std::function<void()> tryAgain, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    MessageView *message() const { return m_message; }
    QPushButton *tryAgain() const { return m_tryAgain; }

private:
    QPushButton *m_tryAgain;
    MessageView *m_message;
};

} // namespace sorvik
