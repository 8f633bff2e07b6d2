#pragma once
// The one switch that opens the feedback sheet over the main window: the Help menu and the settings
// page raise it, closing the sheet lowers it. Main thread only.

#include <QObject>

namespace sorvik {

class FeedbackCenter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented)
    {
        if (m_presented == presented)
            return;
        m_presented = presented;
        emit presentedChanged();
    }

signals:
    void presentedChanged();

private:
    bool m_presented = false;
};

} // namespace sorvik
