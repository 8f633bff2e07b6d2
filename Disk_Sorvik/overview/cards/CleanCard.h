#pragma once
// The Overview's Safe to Clean card: how much the engine rates safe to clean, with Clean (all of it,
// after the review) and Clean Only (one category); the progress of a running safe clean with Stop and
// its outcome until Done, in the deleting pages' own views; and, when nothing is safe but items were
// excluded, a way to review them again. It also carries out the clean link of the menu bar's panel. A
// view: the cleanup store does the work.

#include "SorvikKit/records/FindingsResult.h"
#include "SorvikUI/theme/CardFrame.h"

#include <QPointer>

#include <optional>
#include <set>
#include <string>

class QProgressBar;
class QPushButton;
class QToolButton;

namespace sorvik {

class CleanReviewSheet;
class CleanupStore;
class DeleteOutcome;
class DeletingProgress;
class EditingFlag;
class JobCenter;
class NavigationModel;
class OverviewStore;
class TextLabel;
struct CardContext;

class CleanCard : public CardFrame
{
    Q_OBJECT
public:
    enum class Row { none, safe, excluded, result, cleaning };

    struct Stores
    {
        CleanupStore &cleanup;
        OverviewStore &overview;
        JobCenter &jobs;
        NavigationModel &navigation;
    };

    CleanCard(Stores stores, const EditingFlag &editing, std::string home, QWidget *parent = nullptr);

    Row row() const { return m_row; }
    QString title() const;
    QString detail() const;
    QPushButton *cleanButton() const { return m_clean; }
    QToolButton *cleanOnlyButton() const { return m_cleanOnly; }
    QPushButton *reviewButton() const { return m_review; }
    QPushButton *doneButton() const;
    QPushButton *stopButton() const;
    QProgressBar *progressBar() const;
    CleanReviewSheet *sheet() const;

    // Opens the review of everything safe, or of one category (every other one left out this time).
    void openReview();
    void openReview(const WidgetSummary::CleanCategory &category);
    // Opens the review a pending clean link asks for, when the card can.
    void followLink();

private:
    void refresh();
    void chooseRow();
    void showRow();
    void refreshProgress();
    void fillCleanOnly();
    void safeChanged();
    void present(std::set<std::string> skipping, std::optional<std::string> onlyCategory,
                 std::optional<std::string> onlyTitle);

    Stores m_stores;
    // Its buttons come and go with the card's state, and all of them step aside while the grid is edited.
    const EditingFlag &m_editing;
    std::string m_home;
    Row m_row = Row::none;
    std::optional<FindingsResult::Total> m_safe;
    bool m_safeSeen = false;
    QWidget *m_offer;
    TextLabel *m_title;
    TextLabel *m_detail;
    QToolButton *m_cleanOnly;
    QPushButton *m_clean;
    QPushButton *m_review;
    DeletingProgress *m_progress;
    TextLabel *m_freed;
    DeleteOutcome *m_outcome;
    QPointer<CleanReviewSheet> m_sheet;
};

// The card as the Overview's grid makes it.
QWidget *cleanCard(CardContext &context);

} // namespace sorvik
