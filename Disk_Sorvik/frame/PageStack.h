#pragma once
// Where a page shows its state (PageState): one view at a time, filling the space the page gives it.
// The views of the states every page shares (the stopped engine, a first scan running, a failed scan)
// are made here, when their state begins, so their spinners and counters start with it; while the
// state lasts, a new message only changes their text. The page makes the views of its other states.

#include "Disk_Sorvik/frame/PageState.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace sorvik {

class Clock;
class EngineStore;
class ScanStore;

class PageStack : public QWidget
{
    Q_OBJECT
public:
    // Makes the view of one of the page's states (its own, no scan, loading); it may hand back a kept one.
    using MakeView = std::function<QWidget *()>;

    // A page that shows the scan's states.
    PageStack(EngineStore &engine, ScanStore &scan, const Clock &clock, QWidget *parent = nullptr);
    // A page that follows only the engine.
    explicit PageStack(EngineStore &engine, QWidget *parent = nullptr);

    // A view of the page's that lives as long as the page: it is hidden, never deleted, when another
    // state shows.
    void keep(QWidget *view);

    // Shows the state. A state of the page's gets a view from make when it begins or when key, what
    // its view says besides its state, changes; the view it replaces goes unless kept.
    template<typename Own> void show(const PageState<Own> &state, const MakeView &make, const QString &key = {})
    {
        showView(state.kind, static_cast<int>(state.own), state.message, make, key);
    }

    // Whether show() would keep the view it shows now.
    template<typename Own> bool shows(const PageState<Own> &state, const QString &key = {}) const
    {
        return showsView(state.kind, static_cast<int>(state.own), key);
    }

    QWidget *view() const { return m_view; }

private:
    bool showsView(PageKind kind, int own, const QString &key) const;
    void showView(PageKind kind, int own, const std::string &message, const MakeView &make, const QString &key);
    QWidget *makeShared(PageKind kind, const std::string &message);
    void place(QWidget *next);

    EngineStore &m_engine;
    ScanStore *m_scan = nullptr;
    const Clock *m_clock = nullptr;
    QStackedLayout *m_layout;
    QSet<QWidget *> m_kept;
    QWidget *m_view = nullptr;
    PageKind m_kind = PageKind::loading;
    int m_own = 0;
    QString m_key;
};

} // namespace sorvik
