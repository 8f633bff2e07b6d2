#pragma once
// Whether the app is in front, how it comes to the front, and when it did: the model's view of the
// desktop's activation, so deep links and automatic rescans can be decided (and tested) without a
// window system.

#include <QObject>

namespace sorvik {

class AppActivation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True while one of the app's windows has the focus.
    virtual bool isActive() const = 0;
    // True while the window with the focus is on the screen (not minimised).
    virtual bool hasKeyWindow() const { return isActive(); }
    // Shows the main window and asks the desktop to bring it to the front.
    virtual void activate() = 0;

Q_SIGNALS:
    // The app came to the front.
    void becameActive();
    // A later launch without links asked for the window again.
    void reopened();
};

} // namespace sorvik
