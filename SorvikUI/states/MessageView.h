#pragma once
// A page's full-page message: a title, a sentence, the app's icon when asked for, and the
// buttons that act on it, in one centred column. Texts are shown as they come (data, not markup); an
// empty sentence takes no room.

#include <QList>
#include <QWidget>

class QLabel;

namespace sorvik {

class MessageView : public QWidget
{
    Q_OBJECT
public:
    MessageView(const QString &title, const QString &message, bool showsIcon, const QList<QWidget *> &actions,
                QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *message() const { return m_message; }
    void setTitle(const QString &title);
    void setMessage(const QString &message);

private:
    QLabel *m_title;
    QLabel *m_message;
};

} // namespace sorvik
