/*
 * Holds one current view in a stacked layout and replaces it when the page's state changes.
 * showView() compares kind, own state and key with what is shown: if they match, at most the
 * message is updated; otherwise it makes a view, shared or from the page, and place() swaps it in.
 * Views registered through keep() survive the swap, others are deleted once replaced.
 */
#include "Disk_Sorvik/frame/PageStack.h"

#include "Disk_Sorvik/frame/ScanningView.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"

#include <QStackedLayout>

namespace sorvik {

PageStack::PageStack(EngineStore &engine, ScanStore &scan, const Clock &clock, QWidget *parent)
    : PageStack(engine, parent)
{
    // Without these two pointers makeShared() makes no scanning or failed view, and the page's
    // make is asked instead.
    m_scan = &scan;
    m_clock = &clock;
}

PageStack::PageStack(EngineStore &engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void PageStack::keep(QWidget *view)
{
    m_kept.insert(view);
    m_layout->addWidget(view);
}

bool PageStack::showsView(PageKind kind, int own, const QString &key) const
{
    return m_view && kind == m_kind && own == m_own && key == m_key;
}

void PageStack::showView(PageKind kind, int own, const std::string &message, const MakeView &make, const QString &key)
{
    // The message is not compared, so a new one reaches the existing view without a rebuild; a key
    // going from "a" to "b" does rebuild.
    if (showsView(kind, own, key)) {
        if (kind == PageKind::engineStopped)
            static_cast<EngineStoppedView *>(m_view)->setMessage(qtText(message));
        else if (kind == PageKind::scanFailed)
            static_cast<FailedView *>(m_view)->setMessage(qtText(message));
        return;
    }
    m_kind = kind;
    m_own = own;
    m_key = key;
    QWidget *next = makeShared(kind, message);
    if (!next && make)
        next = make();
    // An empty widget stands in when neither source gives a view, so place() is not handed null.
    place(next ? next : new QWidget);
}

QWidget *PageStack::makeShared(PageKind kind, const std::string &message)
{
    switch (kind) {
    case PageKind::engineStopped:
        return new EngineStoppedView(qtText(message), [&engine = m_engine] { engine.retry(); });
    case PageKind::scanning:
        return m_scan ? new ScanningView(*m_scan, *m_clock, std::nullopt) : nullptr;
    case PageKind::scanFailed:
        return m_scan ? new FailedView(qtText(message), [&scan = *m_scan] { scan.scan(); }) : nullptr;
    case PageKind::noScan:
    case PageKind::loading:
    case PageKind::own:
        break;
    }
    return nullptr;
}

void PageStack::place(QWidget *next)
{
    QWidget *previous = m_view;
    m_view = next;
    // A kept view, or one handed back again, is already in the layout and must not be added twice.
    if (m_layout->indexOf(next) < 0)
        m_layout->addWidget(next);
    // Comes before the removal below, since removing the current widget would make the layout pick
    // another one itself.
    m_layout->setCurrentWidget(next);
    // The old view goes later: it may be the one whose signal asked for the change.
    if (previous && previous != next && !m_kept.contains(previous)) {
        m_layout->removeWidget(previous);
        previous->deleteLater();
    }
}

} // namespace sorvik

#include "moc_PageStack.cpp"
