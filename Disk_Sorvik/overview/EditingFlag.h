#pragma once
// Whether the card grid around a card is being edited. The grid sets it for its cards; a card shown
// anywhere else gets a flag that stays false.

#include <QObject>

namespace sorvik {

class EditingFlag : public QObject
{
    Q_OBJECT
public:
    explicit EditingFlag(QObject *parent = nullptr)
        : QObject(parent)
    { }

    bool isOn() const { return m_on; }
    void set(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_on = false;
};

} // namespace sorvik
