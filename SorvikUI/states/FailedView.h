#pragma once
// A page's content after the last scan failed: the engine's sentence and a way to try again.

#include <QWidget>

class QPushButton;

namespace sorvik {

class MessageView;
class ScanStore;

class FailedView : public QWidget
{
    Q_OBJECT
public:
    FailedView(ScanStore &scan, const QString &message, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    MessageView *message() const { return m_message; }
    QPushButton *tryAgain() const { return m_tryAgain; }

private:
    QPushButton *m_tryAgain;
    MessageView *m_message;
};

} // namespace sorvik
