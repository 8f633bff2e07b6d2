#pragma once
// A page's content while the engine is not running and not being restarted: why, and a way to start it
// again.

#include <QWidget>

#include <functional>

class QPushButton;

namespace sorvik {

class MessageView;

class EngineStoppedView : public QWidget
{
    Q_OBJECT
public:
    // restart: asks the engine to start again.
    EngineStoppedView(const QString &message, std::function<void()> restart, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    MessageView *message() const { return m_message; }
    QPushButton *restart() const { return m_restart; }

private:
    QPushButton *m_restart;
    MessageView *m_message;
};

} // namespace sorvik
