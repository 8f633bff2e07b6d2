#pragma once
// Where a page's stack (a QStackedWidget's layout, or one of its own) shows the engine's and the scan's
// own states: the shared engine-stopped, scanning and failed views. A state's view is made when the
// state begins (its spinner and counters start with it); while the state lasts, a new message only
// changes its text. Once the page shows something else in the stack, the view goes.

#include "shared/core/Clock.h"

#include <QObject>

class QStackedLayout;
class QWidget;

namespace sorvik {

class EngineStore;
class ScanStore;

class ScanStateSlot : public QObject
{
public:
    enum class State { engineStopped, scanning, scanFailed };

    ScanStateSlot(QStackedLayout &stack, EngineStore &engine, ScanStore &scan, const Clock &clock);

    // Shows the state's view with the engine's or the scan's message as it stands now.
    void show(State state);
    QWidget *view() const { return m_view; }

private:
    void dropUnlessShown();

    QStackedLayout &m_stack;
    EngineStore &m_engine;
    ScanStore &m_scan;
    const Clock &m_clock;
    QWidget *m_view = nullptr;
    State m_state = State::engineStopped;
};

} // namespace sorvik
