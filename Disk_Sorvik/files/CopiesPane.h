#pragma once
// The right pane of the Duplicates page for one set: a thumbnail of the file beside its name and
// "<copies> of <size>", then its copies with their check boxes. A copy's menu previews it, shows it in
// Files or copies its path; a copy whose path is lossy has no menu.

#include "SorvikKit/records/DuplicatesResult.h"
#include "SorvikUI/files/FileActions.h"

#include <QWidget>

class QLabel;
class QListView;

namespace sorvik {

class CopiesModel;
class DuplicatesStore;
class JobCenter;
class Thumbnail;

class CopiesPane : public QWidget
{
    Q_OBJECT
public:
    CopiesPane(DuplicatesStore &duplicates, JobCenter &jobs, FileActions actions, QWidget *parent = nullptr);

    void setGroup(const DuplicatesResult::Group &group, const std::vector<PathValue> &roots);
    const DuplicatesResult::Group &group() const;

    Thumbnail *thumbnail() const { return m_thumbnail; }
    QWidget *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QListView *copies() const { return m_copies; }
    CopiesModel *model() const { return m_model; }

    // The menu of the copy in row (none for a lossy path); the caller owns it.
    QMenu *menuFor(int row);

private:
    void refreshTicks();

    DuplicatesStore &m_duplicates;
    JobCenter &m_jobs;
    FileActions m_actions;
    Thumbnail *m_thumbnail;
    QWidget *m_title;
    QLabel *m_subtitle;
    QListView *m_copies;
    CopiesModel *m_model;
};

} // namespace sorvik
