#pragma once
// The bottom bar of a page that deletes what the user ticked, one state machine over the cleanup store:
// while the store holds no deletion of the page's kind, the page's own row of ticked things; while the
// page's deletion runs, its progress with Stop; once it has ended, how it ended until Done, which
// returns the store to idle. Each page gives it its row, its words and, where it says more than the
// result's summary, its outcome. It holds no state of its own: it redraws on every change of the
// cleanup store or the job centre, and on the page's own store's through storesChanged().

#include "Disk_Sorvik/frame/DeletingProgress.h"
#include "Disk_Sorvik/frame/DeletionStage.h"
#include "SorvikKit/cleaning/CleanupStore.h"

#include <QString>
#include <QWidget>

#include <string>

class QStackedLayout;

namespace sorvik {

class DeleteOutcome;
class JobCenter;

class DeletionBar : public QWidget
{
    Q_OBJECT
public:
    struct Words
    {
        DeletingProgress::Words progress;
        // The outcome's headline when the deletion failed: "Delete Failed".
        QString failed;
        // The action that ends the note on apps that held files: "delete again".
        std::string again = "delete again";
    };

    // How a deletion ended, in the outcome's two lines; an empty note shows no second line.
    struct Outcome
    {
        QString title;
        QString note;
    };

    // Where the cleanup store's deletion of the given kind stands for its page: every view that asks
    // whether its page's deletion shows asks here.
    static DeletionStage stageOf(const CleanupStore &cleanup, CleanupStore::Kind kind);
    // Its progress or its outcome shows.
    static bool showsDeletion(const CleanupStore &cleanup, CleanupStore::Kind kind)
    {
        return stageOf(cleanup, kind) != DeletionStage::ticked;
    }

    // The words of a clean of what the engine rates safe: "Checking what’s safe…", "Cleaning… 3 of 10",
    // "Clean Failed", "clean again".
    static Words cleanWords();
    // How a deletion ended, as every bar and card says it unless it says more: the result's summary over
    // its note on why asked-for items stay, or the failed words over the store's message.
    static Outcome endedAs(const CleanupState &state, const Words &words);

    DeletionStage stage() const { return m_stage; }
    DeletingProgress *progress() const { return m_progress; }
    DeleteOutcome *outcome() const { return m_outcome; }

    // Shows what the stores say now.
    void refresh();

protected:
    // kind: the cleanup store's kind of this page's deletions.
    DeletionBar(CleanupStore &cleanup, JobCenter &jobs, CleanupStore::Kind kind, Words words,
                QWidget *parent = nullptr);

    // Places the page's row of ticked things; the page's constructor calls it once, then refresh().
    void setTickedRow(QWidget *row);
    // A store changed: forgets a refusal and redraws. The page connects its own store's changes here.
    void storesChanged();
    // The page's confirmed deletion could not start because another task ran: the page tells so until
    // the next change of any store.
    void setRefused();
    bool refused() const { return m_refused; }
    // Brings the page's own parts of the bar up to date; called on every redraw, whatever the stage.
    virtual void refreshOwn() = 0;
    // How the ended deletion reads: the result's summary over its note on why asked-for items stay (kept
    // copies, items changed since the scan, apps that held files), or the failed words over the store's
    // message.
    virtual Outcome outcomeOf(const CleanupState &state) const;

    CleanupStore &cleanup() const { return m_cleanup; }
    JobCenter &jobs() const { return m_jobs; }

private:
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    CleanupStore::Kind m_kind;
    Words m_words;
    DeletionStage m_stage = DeletionStage::ticked;
    bool m_refused = false;
    QStackedLayout *m_stages;
    DeletingProgress *m_progress;
    DeleteOutcome *m_outcome;
};

} // namespace sorvik
