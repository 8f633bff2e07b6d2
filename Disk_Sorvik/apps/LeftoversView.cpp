/*
 * Puts a stack of two pages, a message and the list, above a divider and the deletion bar, and
 * lets refresh() decide what shows. The signals of the apps store, the cleanup store and the job
 * centre all lead to refresh(), which reads everything anew, so it doesn't matter which of them
 * fires first. The rows take another way: the model listens to the apps store itself, and a search
 * text goes straight to the model.
 */
#include "Disk_Sorvik/apps/LeftoversView.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/apps/LeftoverGroupDelegate.h"
#include "Disk_Sorvik/apps/LeftoversBar.h"
#include "Disk_Sorvik/apps/LeftoversModel.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/states/PageMessage.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The groups' list: Space ticks the current group, as a click on it does.
class GroupList : public QListView
{
public:
    GroupList(LeftoversModel &model, QWidget *parent)
        : QListView(parent)
        , m_model(model)
    { }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The current index is used because the list has no selection. Space ends here and doesn't
        // reach QListView, which has a key handling of its own; without a current row it is passed
        // on.
        if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
            m_model.toggle(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }

private:
    LeftoversModel &m_model;
};

} // namespace

// The message is made with the stack as its parent, so m_content has to be declared, and thereby
// initialised, before m_message.
LeftoversView::LeftoversView(AppsStore &apps, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent)
    : QWidget(parent)
    , m_apps(apps)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_model(new LeftoversModel(apps, this))
    , m_content(new QStackedWidget(this))
    , m_message(new PageMessage(m_content))
{
    setObjectName(QStringLiteral("leftovers"));
    // The first page added becomes the current one, so the message page is in front until
    // refresh() chooses.
    m_content->addWidget(m_message);
    m_content->addWidget(buildList());
    m_barDivider = AppsLabels::divider(this);
    m_bar = new LeftoversBar(apps, cleanup, jobs, this);
    connect(m_message->action(), &QPushButton::clicked, this, [this] { m_apps.loadLeftovers(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_barDivider);
    layout->addWidget(m_bar);

    connect(&m_apps, &AppsStore::leftoversChanged, this, &LeftoversView::refresh);
    connect(&m_apps, &AppsStore::checkedLeftoversChanged, this, &LeftoversView::refresh);
    connect(&m_cleanup, &CleanupStore::stateChanged, this, &LeftoversView::refresh);
    connect(&m_cleanup, &CleanupStore::kindChanged, this, &LeftoversView::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &LeftoversView::refresh);
    // This comes last because refresh() touches the list page, the note, the divider and the bar,
    // which must all exist by then.
    refresh();
}

QWidget *LeftoversView::buildList()
{
    m_listPage = new QWidget(m_content);
    QLabel *explanation = AppsLabels::make(
        tr("Data that apps no longer on this computer left in your home's data folders. A group can be deleted when an "
           "app "
           "used it, nothing in it changed for 30 days, and nothing else from its developer is on this computer."),
        TextStyle::body, AppsLabels::Tone::secondary, m_listPage, QStringLiteral("leftovers.explanation"));
    explanation->setWordWrap(true);
    m_list = new GroupList(*m_model, m_listPage);
    m_list->setObjectName(QStringLiteral("leftovers.list"));
    m_list->setAccessibleName(tr("Leftovers"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LeftoverGroupDelegate(ScanScope::homeDirectory(), m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setMouseTracking(true);
    m_notInspected = AppsLabels::make({}, TextStyle::caption, AppsLabels::Tone::secondary, m_listPage,
                                      QStringLiteral("leftovers.notInspected"));
    m_notInspected->setWordWrap(true);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(explanation);
    column->addSpacing(8);
    column->addWidget(m_list, 1);
    column->addSpacing(10);
    column->addWidget(m_notInspected);
    auto *holder = new QWidget(m_listPage);
    // The column stops growing at 760 and the stretch after it takes the rest, so it stays at the
    // left. On a page 1000 wide, the margins leave 960: 760 for the column and 200 empty at its
    // right.
    holder->setMaximumWidth(kMaxWidth);
    holder->setLayout(column);
    auto *layout = new QHBoxLayout(m_listPage);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(holder, 1);
    layout->addStretch(0);
    return m_listPage;
}

void LeftoversView::setSearch(const QString &text)
{
    // Only the rows are filtered. Which page shows depends on the store's groups, so a search
    // without a match gives an empty list and not the "No Leftovers" message.
    m_model->setSearch(text);
}

bool LeftoversView::showsList() const
{
    return m_content->currentWidget() == m_listPage;
}

void LeftoversView::refresh()
{
    const auto &failure = m_apps.leftoversFailure();
    const auto &leftovers = m_apps.leftovers();
    // The order of the cases matters: a failure wins even when the store still holds groups, no
    // value at all counts as still loading, and only a value with no groups means that nothing was
    // found.
    if (failure) {
        m_message->show(tr("Couldn’t Load Leftovers"), QString::fromStdString(*failure), tr("Try Again"));
        // Loading again has to wait until no job runs; runningChanged brings us back here to
        // enable the button.
        m_message->action()->setEnabled(m_jobs.isIdle());
        m_content->setCurrentWidget(m_message);
    } else if (!leftovers) {
        m_message->showBusy();
        m_content->setCurrentWidget(m_message);
    } else if (leftovers->groups.empty()) {
        m_message->show(tr("No Leftovers"), tr("No data from deleted apps was found."));
        m_content->setCurrentWidget(m_message);
    } else {
        // The note is the first half of a sentence that the text added here completes. Without a
        // note the label is emptied and hidden.
        const auto note = leftovers->notInspectedNote(ScanScope::homeDirectory());
        m_notInspected->setText(note ? QString::fromStdString(*note) + tr(", so leftovers there aren’t listed.")
                                     : QString());
        m_notInspected->setVisible(note.has_value());
        m_content->setCurrentWidget(m_listPage);
    }
    // The bar is decided apart from the page above it: when a deletion took the last group, its
    // outcome can still stand under the "No Leftovers" message.
    const bool bar = LeftoversBar::isWanted(m_apps, m_cleanup);
    m_barDivider->setVisible(bar);
    m_bar->setVisible(bar);
}

} // namespace sorvik

#include "moc_LeftoversView.cpp"
