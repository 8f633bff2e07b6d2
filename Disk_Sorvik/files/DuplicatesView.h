#pragma once
// The Duplicates page: the sets of identical files the duplicates store found for the scope of the
// current scan, and everything around a search: the first-run offer with the minimum size, progress
// with Stop, a failure with Try Again, an empty answer, and the scan's own states. While it is shown it
// prepares the store whenever the scan, the scope, the minimum size or the engine's availability
// changes. The delete bar sits at its bottom while there is something to delete or a deletion to show.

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
class ScanStore;

class DuplicatesView : public QWidget
{
    Q_OBJECT
public:
    // What the page's body shows, in the order the first that applies wins.
    enum class Body { engineStopped, results, searching, scanning, noScan, loading, failed, firstRun };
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

    Body body() const { return m_body; }
    Status status() const { return m_status; }
    QWidget *bodyView() const { return m_bodyView; }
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
    Body currentBody() const;
    Status currentStatus() const;
    // What the body says besides its kind: a change rebuilds it.
    QString bodyKey(Body body) const;
    void showBody(Body body);
    void showStatus(Status status);
    void refreshControls();
    QWidget *makeBody(Body body);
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

    Body m_body = Body::loading;
    std::optional<QString> m_bodyKey;
    Status m_status = Status::none;
    QString m_statusKey;
    QVBoxLayout *m_statusSlot;
    QVBoxLayout *m_bodySlot;
    QWidget *m_statusView = nullptr;
    QWidget *m_bodyView = nullptr;
    // Parts of the current body; cleared whenever it is replaced.
    QComboBox *m_sizeMenu = nullptr;
    QPushButton *m_action = nullptr;
    DuplicateSets *m_sets = nullptr;
    QFrame *m_divider;
    DeleteBar *m_bar;
};

} // namespace sorvik
