#pragma once
// The result area of the Duplicates page: the sets on the left (the picked one is the store's
// selected set) and the copies of the picked set on the right, in a split the user can drag. The list
// is never narrower than 220 or wider than 420, and leaves the copies pane at least 340.

#include "SorvikUI/files/FileActions.h"

#include <QWidget>

class QLabel;
class QListView;
class QSplitter;
class QStackedWidget;

namespace sorvik {

class CopiesPane;
class DuplicateSetsModel;
class DuplicatesStore;
class JobCenter;

class DuplicateSets : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kListMinimum = 220;
    static constexpr int kListMaximum = 420;
    static constexpr int kListIdeal = 300;
    static constexpr int kPaneMinimum = 340;

    DuplicateSets(DuplicatesStore &duplicates, JobCenter &jobs, FileActions actions, QWidget *parent = nullptr);

    // The widest the sets list may be for a width W: max(220, min(420, W − 341)).
    static int listMaximum(int width);

    QListView *sets() const { return m_sets; }
    DuplicateSetsModel *model() const { return m_model; }
    // The copies of the picked set; null while none is picked.
    CopiesPane *pane() const;
    QLabel *placeholder() const { return m_placeholder; }
    QSplitter *splitter() const { return m_splitter; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshResult();
    void refreshPicked();

    DuplicatesStore &m_duplicates;
    DuplicateSetsModel *m_model;
    QSplitter *m_splitter;
    QListView *m_sets;
    QStackedWidget *m_right;
    QLabel *m_placeholder;
    CopiesPane *m_pane;
    bool m_sized = false;
};

} // namespace sorvik
