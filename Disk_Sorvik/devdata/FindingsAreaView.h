#pragma once
// The Developer and AI Agents pages: the findings of one area as sections with ticks, a header of the
// area's size and what is safe to clean, the space no finding lists, and the clean bar at the foot.
// Before there is anything to list it tells where things stand: the shared engine-stopped, scanning and
// failed-scan views, or its own messages (no scan, loading, load failed, nothing found). While shown it
// loads the area again whenever the scan, the scope, the engine or the running job changes.

#include "Disk_Sorvik/devdata/FindingsAreaCopy.h"
#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikKit/devdata/FindingsAreaStore.h"

#include <QWidget>

#include <optional>

namespace sorvik {

class Clock;
class EngineStore;
class FindingsCleanBar;
class FindingsList;
class PageMessage;
class PageStack;
class JobCenter;
class ScanStore;
class ThemedLabel;
class UnlistedRow;

class FindingsAreaView : public QWidget
{
    Q_OBJECT
public:
    struct Stores
    {
        FindingsAreaStore &area;
        ScanStore &scan;
        EngineStore &engine;
        JobCenter &jobs;
        const Clock &clock;
    };

    // What the page shows of its own once there is a report.
    enum class Content { loading, failed, list, none };
    using State = PageState<Content>;

    FindingsAreaView(Stores stores, FindingsAreaCopy copy, ShowInFiles showInFiles, QWidget *parent = nullptr);
    ~FindingsAreaView() override;

    State state() const;
    bool showsCleanBar() const;
    // The scope's words in the nothing-found message.
    static QString scopeText(const ScanScope &scope);

    FindingsList *list() const { return m_list; }
    PageMessage *message() const { return m_message; }
    // The shared view of the engine-stopped, scanning or failed-scan state while one is shown.
    QWidget *stateView() const;
    FindingsCleanBar *cleanBar() const { return m_bar; }
    UnlistedRow *unlistedRow() const { return m_unlisted; }
    ThemedLabel *headerSize() const { return m_bucket; }
    ThemedLabel *headerSafe() const { return m_safe; }
    bool isLoading() const { return m_loading; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Trigger
    {
        std::optional<std::string> scan;
        ScanScope scope;
        bool free = false;
        bool operator==(const Trigger &) const = default;
    };

    QWidget *buildList();
    QWidget *buildProgressLine();
    Trigger trigger() const;
    bool isFree() const;
    void triggerChanged();
    void startLoad();
    void refresh();
    void showMessage(const State &state);
    void messagePressed();

    Stores m_stores;
    FindingsAreaCopy m_copy;
    QWidget *m_progressLine;
    PageStack *m_stack;
    PageMessage *m_message;
    QWidget *m_listPage;
    ThemedLabel *m_bucket;
    ThemedLabel *m_safe;
    FindingsList *m_list;
    UnlistedRow *m_unlisted;
    QWidget *m_divider;
    FindingsCleanBar *m_bar;

    bool m_onScreen = false;
    bool m_loading = false;
    std::optional<Trigger> m_trigger;
    std::uint64_t m_run = 0;
    FindingsAreaStore::Handle m_handle;
    // The report the shown failure was drawn for: "Try Again" loads it again.
    std::optional<ScanReport> m_failedFor;
};

} // namespace sorvik
