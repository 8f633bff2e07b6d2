#pragma once
// The Leftovers page: what apps that are gone left in the home folder, one group per app by its bundle
// id, with the groups that hold deletable data tickable, and the bar that deletes them. Holds no state:
// it shows the apps store, the cleanup store and the job centre, and the apps page's search text.

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace sorvik {

class PageMessage;
class AppsStore;
class CleanupStore;
class JobCenter;
class LeftoversBar;
class LeftoversModel;

class LeftoversView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;

    LeftoversView(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    void setSearch(const QString &text);

    PageMessage *message() const { return m_message; }
    QListView *list() const { return m_list; }
    LeftoversModel *model() const { return m_model; }
    QLabel *notInspected() const { return m_notInspected; }
    LeftoversBar *bar() const { return m_bar; }
    // Whether the list (rather than a message or the indicator) shows.
    bool showsList() const;

private:
    QWidget *buildList();
    void refresh();

    AppsStore &m_apps;
    CleanupStore &m_cleanup;
    JobCenter &m_jobs;
    LeftoversModel *m_model;
    QStackedWidget *m_content;
    PageMessage *m_message;
    QWidget *m_listPage;
    QListView *m_list;
    QLabel *m_notInspected;
    QWidget *m_barDivider;
    LeftoversBar *m_bar;
};

} // namespace sorvik
