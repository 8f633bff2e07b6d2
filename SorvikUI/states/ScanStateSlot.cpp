/*
 * Keeps at most one state view in a stack shared with the page. Asking for the state already shown
 * updates its text, another state swaps the view, and the stack's currentChanged signal drops the
 * view once the page turns to something else.
 */
#include "SorvikUI/states/ScanStateSlot.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"
#include "SorvikUI/states/ScanningView.h"

#include <QStackedLayout>

namespace sorvik {

ScanStateSlot::ScanStateSlot(QStackedLayout &stack, EngineStore &engine, ScanStore &scan, const Clock &clock)
    : QObject(&stack)
    , m_stack(stack)
    , m_engine(engine)
    , m_scan(scan)
    , m_clock(clock)
{
    connect(&m_stack, &QStackedLayout::currentChanged, this, &ScanStateSlot::dropUnlessShown);
}

void ScanStateSlot::show(State state)
{
    const QString engineMessage = qtText(m_engine.state().message);
    const QString scanMessage = qtText(m_scan.job().message);
    // The state alone does not tell: after a drop m_view is null while m_state keeps its old
    // value, so the same state gets a fresh view.
    if (m_view && m_state == state) {
        if (state == State::engineStopped)
            static_cast<EngineStoppedView *>(m_view)->setMessage(engineMessage);
        else if (state == State::scanFailed)
            static_cast<FailedView *>(m_view)->setMessage(scanMessage);
        m_stack.setCurrentWidget(m_view);
        return;
    }
    QWidget *next = nullptr;
    switch (state) {
    case State::engineStopped:
        next = new EngineStoppedView(m_engine, engineMessage);
        break;
    case State::scanning:
        next = new ScanningView(m_scan, m_clock, std::nullopt);
        break;
    case State::scanFailed:
        next = new FailedView(m_scan, scanMessage);
        break;
    }
    QWidget *previous = m_view;
    // Set before the stack changes, because currentChanged runs dropUnlessShown at once; it must
    // find the new view here, or it would drop the previous one itself.
    m_view = next;
    m_state = state;
    m_stack.addWidget(next);
    m_stack.setCurrentWidget(next);
    if (previous) {
        m_stack.removeWidget(previous);
        previous->deleteLater();
    }
}

void ScanStateSlot::dropUnlessShown()
{
    if (!m_view || m_stack.currentWidget() == m_view)
        return;
    m_stack.removeWidget(m_view);
    // Deleted later, since this runs inside the stack's own signal.
    m_view->deleteLater();
    m_view = nullptr;
}

} // namespace sorvik
