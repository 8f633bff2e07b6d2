#pragma once
// The desktop's activation as the app model needs it, from Qt's application state and the main window:
// the app is active while one of its windows has the focus, and activating shows and raises the window.

#include "Disk_Sorvik/app/AppActivation.h"

#include <QPointer>
#include <QWidget>

namespace sorvik {

class WindowActivation final : public AppActivation
{
    Q_OBJECT
public:
    explicit WindowActivation(QObject *parent = nullptr);

    void setWindow(QWidget *window) { m_window = window; }

    bool isActive() const override;
    bool hasKeyWindow() const override;
    void activate() override;

private:
    QPointer<QWidget> m_window;
};

} // namespace sorvik
