#pragma once
// The Duplicates page: the sets of identical files the duplicates store found for the scope of the
// current scan, and everything around a search: the first-run offer with the minimum size, progress
// with Stop, a failure with Try Again, an empty answer, and the scan's own states. While it is shown it
// prepares the store whenever the scan, the scope, the minimum size or the engine's availability
// changes. The delete bar sits at its bottom while there is something to delete or a deletion to show.

#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/files/FileActions.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QFrame;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class CleanupStore;
class Clock;
class DeleteBar;
class DuplicateSets;
class DuplicatesStore;
class EngineStore;
class JobCenter;
class PageStack;
class ScanStore;

class DuplicatesView : public QWidget
{
    Q_OBJECT
public:
    // What the page's body shows of its own: an answer and a running first search outrank the scan's
    // states; a failure and the first-run offer need a report.
    enum class Body { results, searching, failed, firstRun };
    using State = PageState<Body>;
    // The line above an answer.
    enum class Status { none, scanning, searching, failure };

    // The key of the page's task: a change of any field prepares the store again.
    struct Trigger
    {
        std::optional<std::string> scan;
        ScanScope scope;
        bool free = false;
        std::uint64_t minSizeBytes = 0;
        bool operator==(const Trigger &) const = default;
    };

    DuplicatesView(ScanStore &scan, EngineStore &engine, JobCenter &jobs, CleanupStore &cleanup,
                   DuplicatesStore &duplicates, const Clock &clock, FileActions actions, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Status status() const { return m_status; }
    QWidget *bodyView() const;
    QWidget *statusView() const { return m_statusView; }
    DeleteBar *bar() const { return m_bar; }
    // The minimum-size menu of the current body, if it has one.
    QComboBox *sizeMenu() const { return m_sizeMenu; }
    // The body's main button (Scan, Try Again or Find Duplicates), if it has one.
    QPushButton *action() const { return m_action; }
    DuplicateSets *sets() const { return m_sets; }

    // "Home" for the whole drive (the place name the page's sentences end with), else the scope's title.
    static QString placeName(const ScanScope &scope);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Trigger trigger() const;
    void triggerMayHaveChanged();
    void runTask();

    void refresh();
    State currentState() const;
    Status currentStatus() const;
    // What the body says besides its kind: a change rebuilds it.
    QString bodyKey(const State &state) const;
    void showBody(const State &state);
    void showStatus(Status status);
    void refreshControls();
    QWidget *makeBody();
    QWidget *makeResults();
    // The minimum-size menu after its title, as the first search and the results show it.
    QWidget *makeSizePicker();
    QComboBox *makeSizeMenu();
    bool barIsDue() const;
    bool engineReady() const;

    ScanStore &m_scan;
    EngineStore &m_engine;
    const Clock &m_clock;
    JobCenter &m_jobs;
    CleanupStore &m_cleanup;
    DuplicatesStore &m_duplicates;
    FileActions m_actions;

    std::optional<Trigger> m_trigger;
    bool m_taskPosted = false;

    State m_state;
    Status m_status = Status::none;
    QString m_statusKey;
    QVBoxLayout *m_statusSlot;
    PageStack *m_body;
    QWidget *m_statusView = nullptr;
    // Parts of the current body; cleared whenever it is replaced.
    QComboBox *m_sizeMenu = nullptr;
    QPushButton *m_action = nullptr;
    DuplicateSets *m_sets = nullptr;
    QFrame *m_divider;
    DeleteBar *m_bar;
};

} // namespace sorvik
