#pragma once
// What the Trash button's popover shows: the Trash place by place with "Empty Trash…", a running
// emptying with its progress and Stop, the outcome, or why reading or emptying the Trash failed (with a
// way to Full Disk Access when that is the cause). A passive view: it shows the values it is given and
// calls the presenter's actions.

#include "SorvikKit/cleaning/CleanupState.h"
#include "SorvikKit/records/TrashListing.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace sorvik {

class ScanProgress;

class TrashReview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    struct Actions
    {
        std::function<void()> empty;
        std::function<void()> stop;
        std::function<void()> done;
        std::function<void()> openAccess;
        std::function<void(const std::string &)> show;
    };

    // The content at one moment. cleanup: the cleanup store's state when it concerns the Trash, else idle.
    struct Values
    {
        std::optional<TrashListing> listing;
        std::optional<std::string> failure;
        CleanupState cleanup;
        // "Empty Trash…" is off while a long job runs: the deletion could not start.
        bool canEmpty = true;
    };

    TrashReview(ScanProgress &progress, Actions actions, QWidget *parent = nullptr);

    void show(Values values);
    const Values &values() const { return m_values; }

    // "Can't Read the Trash" or "Couldn't Empty the Trash" for a failure's message.
    static QString problemTitle(const std::string &message, bool reading);

private:
    void rebuild();
    QWidget *contents(const TrashListing &listing);
    QWidget *emptying();
    QWidget *outcome(const CleanupResult &result);
    QWidget *problem(const std::string &message, bool reading);
    QWidget *buttonRow(QWidget *parent, QWidget *first, QWidget *last);

    ScanProgress &m_progress;
    Actions m_actions;
    Values m_values;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

} // namespace sorvik
