#pragma once
// The Safe to Clean review: loads what the engine rates safe, lists it by category, group and item with
// tick boxes, and hands back three lists (clean these, exclude these from later cleans, lift these
// earlier exclusions). It never deletes anything itself. The review is built off the main thread.

#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "SorvikKit/approvals/CleanReview.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/overview/SafeFindings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;
class QPushButton;
class QStackedWidget;

namespace sorvik {

class CleanReviewModel;
class JobCenter;
class TextLabel;
class TickListView;

class CleanReviewSheet : public QDialog
{
    Q_OBJECT
public:
    enum class Phase { loading, failed, loaded };
    using Load = std::function<void(std::function<void(QueryResult<SafeFindings>)>)>;
    using Clean = std::function<void(std::vector<std::string> clean, std::vector<std::string> exclude,
                                     std::vector<std::string> include)>;

    // What the review leaves out this time: skipping (categories of a clean link), or everything but one
    // category (Clean Only: its id and the title the note names).
    struct Scope
    {
        std::set<std::string> skipping;
        std::optional<std::string> onlyCategory;
        std::optional<std::string> onlyTitle;
    };

    CleanReviewSheet(JobCenter &jobs, Scope scope, Load load, Clean onClean, std::string home,
                     QWidget *parent = nullptr);
    ~CleanReviewSheet() override;

    // Loads the findings (again) and builds the review.
    void reload();

    Phase phase() const { return m_phase; }
    const CleanReview &review() const;
    CleanReviewModel &model() const { return *m_model; }
    TickListView *list() const { return m_list; }
    QPushButton *primaryButton() const { return m_primary; }
    QString skipNote() const;
    QString warning() const;
    QString summary() const;
    QString excludeNote() const;
    QString message() const;

    // The skip note for these skipped titles.
    static std::string skipNote(const std::vector<std::string> &titles, const std::optional<std::string> &only);

    // The main button: hands the lists over and closes.
    void apply();

    // The desktop's file manager unless told otherwise.
    void setShowInFiles(ShowInFiles showInFiles) { m_showInFiles = std::move(showInFiles); }
    // The menu of a finding's line (Show in Files, Copy Path); null for other lines.
    std::unique_ptr<QMenu> menuFor(int row);

private:
    QWidget *header();
    QWidget *footer();
    QWidget *failedView();
    void loaded(std::uint64_t generation, QueryResult<SafeFindings> answer);
    void built(std::uint64_t generation, CleanReview review, std::optional<std::string> warning);
    void refresh();
    void showMenu(const QPoint &pos);

    JobCenter &m_jobs;
    Scope m_scope;
    Load m_load;
    Clean m_onClean;
    ShowInFiles m_showInFiles;
    Phase m_phase = Phase::loading;
    std::optional<std::string> m_warning;
    std::string m_message;
    std::uint64_t m_generation = 0;
    CleanReviewModel *m_model;
    TickListView *m_list;
    QStackedWidget *m_content = nullptr;
    TextLabel *m_skipNote = nullptr;
    TextLabel *m_warningLabel = nullptr;
    TextLabel *m_failure = nullptr;
    TextLabel *m_summary = nullptr;
    TextLabel *m_excludeNote = nullptr;
    QPushButton *m_primary = nullptr;
};

} // namespace sorvik
