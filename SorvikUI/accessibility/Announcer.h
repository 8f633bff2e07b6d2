#pragma once
// Tells screen readers of a change the user did not cause (a scan's next phase, a failed eject). Qt has
// no announcement call, so the text goes into a small notification object placed in the window: it is
// shown anew with each text, which readers present as a notification appearing, and its name-changed
// event carries the text to those that follow names. It stays hidden until it has something to say, so
// no reader meets a notification without words. It takes no room and draws nothing.

#include <QWidget>

namespace sorvik {

class Announcer : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent);

    // Announces the text; an empty text says nothing.
    void announce(const QString &text);
    // The last text announced.
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace sorvik
