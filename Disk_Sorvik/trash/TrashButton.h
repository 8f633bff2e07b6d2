#pragma once
// The Overview's small Trash control: the Trash's size (or a spinner and "Emptying…"), shown only when
// the Trash holds something or a Trash action is under way. A click opens the Trash review in a popover;
// from there the review sheet picks items to delete, and the popover comes back to follow the emptying.
// It keeps the Trash listing fresh: when the engine is ready and free, after every scan, when the
// popover opens and when the app comes to the front.

#include "SorvikUI/controls/BorderedButton.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace sorvik {

class AccessStore;
class Clock;
class CleanupStore;
class EngineStore;
class JobCenter;
class Popover;
class ScanStore;
class SettingsStore;
class Spinner;
class TrashReview;
class TrashReviewSheet;
class TrashStore;

class TrashButton : public BorderedButton
{
    Q_OBJECT
public:
    struct Stores
    {
        TrashStore &trash;
        CleanupStore &cleanup;
        EngineStore &engine;
        JobCenter &jobs;
        ScanStore &scan;
        AccessStore &access;
        SettingsStore &defaults;
        const Clock &clock;
    };
    // show: opens a Trash folder in the file manager.
    TrashButton(Stores stores, std::function<void(const std::string &)> show, QWidget *parent = nullptr);
    ~TrashButton() override;

    bool isShown() const;
    bool isEmptying() const;
    // A Trash outcome (running, finished or failed) of the cleanup store waits to be read.
    bool outcomePending() const;

    Popover *popover() const;
    TrashReview *review() const;
    TrashReviewSheet *sheet() const;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Trigger
    {
        bool ready = false;
        bool free = false;
        std::optional<std::string> scanId;
        bool operator==(const Trigger &) const = default;
    };

    void refresh();
    void triggerChanged();
    void reviewingChanged();
    void choosingChanged();
    void showReview();
    void openPopover();
    void openSheet();
    void empty();
    void done();

    Stores m_stores;
    std::function<void(const std::string &)> m_show;
    Spinner *m_spinner;
    QLabel *m_emptying;
    std::optional<Trigger> m_trigger;
    QPointer<Popover> m_popover;
    QPointer<TrashReview> m_review;
    QPointer<TrashReviewSheet> m_sheet;
};

} // namespace sorvik
