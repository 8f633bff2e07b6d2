#pragma once
// The sheet where the user picks which Trash items to delete for good: one section per Trash folder,
// every item with its box, sorted by size, date trashed or name (the choice is kept). Delete asks first
// and then hands over exactly the items that were ticked when the question opened, in the listing's
// order; nothing ticked deletes nothing, and emptying everything is never implied by an empty list.

#include "SorvikKit/cleaning/TrashSelection.h"
#include "SorvikKit/cleaning/TrashSort.h"
#include "shared/core/Clock.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMessageBox;
class QPushButton;

namespace sorvik {

class ChoiceGroup;
class JobCenter;
class SettingsStore;
class TextLabel;
class TickListView;
class TrashReviewModel;

class TrashReviewSheet : public QDialog
{
    Q_OBJECT
public:
    // Starts the deletion of these paths; false when it could not start (another task runs).
    using Delete = std::function<bool(std::vector<std::string>)>;
    static constexpr const char *kBusy = "Finish the running task first.";

    TrashReviewSheet(TrashListing listing, TrashSelection selection, SettingsStore &defaults, JobCenter &jobs,
                     SystemTime now, Delete onDelete, QWidget *parent = nullptr);

    // Every listing the Trash store publishes while the sheet is open; none (a failed read) is ignored.
    void listingChanged(const std::optional<TrashListing> &listing);
    void setShow(std::function<void(const std::string &)> show);

    TrashReviewModel &model() const { return *m_model; }
    TickListView *list() const { return m_list; }
    QPushButton *deleteButton() const { return m_delete; }
    QString summary() const;
    QString note() const;
    // The question on screen after Delete, if any.
    QMessageBox *question() const;
    void setSortKey(TrashSort sort);

    // Asks before deleting the ticked items (the press of the Delete button).
    void askToDelete();

private:
    QWidget *header();
    QWidget *footer();
    void refresh();
    void confirmed(const std::vector<std::string> &frozen);

    SettingsStore &m_defaults;
    JobCenter &m_jobs;
    Delete m_onDelete;
    TrashReviewModel *m_model;
    TickListView *m_list;
    ChoiceGroup *m_sorts = nullptr;
    TextLabel *m_summary = nullptr;
    TextLabel *m_note = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace sorvik
