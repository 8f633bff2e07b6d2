/*
 * Builds the Search page once and then keeps it in step with the stores. Their change signals lead
 * to refresh(), which works out the state anew, updates the messages and buttons, and shows the
 * matching page in the content area. The buttons do not touch the page: they start a scan or set a
 * new query, and the page follows when the store reports the change. A new report also runs
 * prepare(), which hands it to the search store. Focus for the field is requested by
 * focusWhenShown() and stays pending until there is a field on screen to take it.
 */
#include "Disk_Sorvik/files/SearchView.h"

#include "Disk_Sorvik/files/ScanStateViews.h"
#include "Disk_Sorvik/files/SearchBar.h"
#include "Disk_Sorvik/files/SearchField.h"
#include "Disk_Sorvik/files/SearchFilters.h"
#include "Disk_Sorvik/files/SearchResultsModel.h"
#include "Disk_Sorvik/files/SearchStart.h"
#include "Disk_Sorvik/files/SearchStates.h"
#include "Disk_Sorvik/files/SearchSummary.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/Divider.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QPushButton *bordered(const QString &title, const QString &name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(name);
    PointerCursor::apply(button);
    return button;
}

// The equal stretches above and below hold the spinner at mid-height.
QWidget *centredSpinner()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("search.loading"));
    auto *column = new QVBoxLayout(area);
    column->addStretch(1);
    column->addWidget(search::spinner(false, area), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return area;
}

// The space goes in front of a word, and only once there is text, so "tax" and "pdf" give "tax
// pdf" with none at either end.
std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const auto &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

} // namespace

// Members are initialised in the order the header declares them, so m_header must stay declared
// before the field and filters that take it as parent. The stores are held by reference and must
// outlive the page.
SearchView::SearchView(Stores stores, std::string home, SearchTable::Desktop desktop, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_progressLine(ScanStateViews::progressLine(stores.scan, stores.clock))
    , m_header(new QWidget(this))
    , m_field(new SearchField(stores.search, m_header))
    , m_filters(new SearchFilters(stores.search, m_header))
    , m_content(new PageStack(stores.engine, stores.scan, stores.clock, this))
    , m_table(new SearchTable(stores.search, stores.jobs, stores.overview, stores.navigation, stores.clock,
                              std::move(home), std::move(desktop)))
    , m_summary(new SearchSummary)
    , m_bar(new SearchBar(stores.search, stores.cleanup, stores.jobs, this))
{
    setObjectName(QStringLiteral("search.page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The field's own top margin keeps it apart from the line; a bottom margin here would double the gap.
    m_progressLine->layout()->setContentsMargins(20, 10, 20, 0);
    column->addWidget(m_progressLine);

    auto *header = new QVBoxLayout(m_header);
    header->setContentsMargins(20, 20, 20, 12);
    header->setSpacing(10);
    header->addWidget(m_field);
    header->addWidget(m_filters);
    column->addWidget(m_header);

    m_scanButton = new ProminentButton(QStringLiteral("Scan"));
    m_scanButton->setObjectName(QStringLiteral("search.scan"));
    // Reads m_stores, as the constructor's own argument is gone by the time of a click.
    connect(m_scanButton, &QPushButton::clicked, this, [this] { m_stores.scan.scan(); });
    m_noScan = search::messageView(QStringLiteral("Scan to search your files."), {}, { m_scanButton });
    m_noScan->setObjectName(QStringLiteral("search.noScan"));
    m_loading = centredSpinner();
    m_start = new SearchStart(stores.search);
    // Must come before the loop below, which hands over m_failure and m_noMatches; m_results is
    // set by buildResults() within the list itself.
    buildMessages();
    for (QWidget *page :
         { m_noScan, m_loading, static_cast<QWidget *>(m_start), buildResults(), m_failure, m_noMatches })
        m_content->keep(page);
    column->addWidget(m_content, 1);

    m_divider = new Divider(this);
    column->addWidget(m_divider);
    column->addWidget(m_bar);

    // Connected ahead of refresh(): slots run in the order of their connection, so the search
    // store has been handed the new report by the time the page is worked out again.
    connect(&stores.scan, &ScanStore::reportChanged, this, &SearchView::prepare);
    for (auto signal : { &ScanStore::jobChanged, &ScanStore::statusChanged, &ScanStore::reportChanged })
        connect(&stores.scan, signal, this, &SearchView::refresh);
    connect(&stores.engine, &EngineStore::stateChanged, this, &SearchView::refresh);
    connect(&stores.jobs, &JobCenter::runningChanged, this, &SearchView::refresh);
    connect(&stores.search, &SearchStore::changed, this, &SearchView::refresh);
    connect(&stores.cleanup, &CleanupStore::stateChanged, this, &SearchView::refresh);
    connect(&stores.cleanup, &CleanupStore::kindChanged, this, &SearchView::refresh);
    connect(&stores.navigation, &NavigationModel::searchFocusChanged, this, &SearchView::focusWhenShown);
    // No signal has arrived yet, so the first state is set by hand. It comes last because it uses
    // the widgets built above.
    refresh();
}

// The table and the summary were made without a parent; this layout places them in the results
// area.
QWidget *SearchView::buildResults()
{
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("search.resultsArea"));
    auto *column = new QVBoxLayout(m_results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_table, 1);
    column->addWidget(m_summary);
    return m_results;
}

// Makes the failure and no-match pages with their texts left blank. refreshMessages() fills those
// in and decides which buttons show.
void SearchView::buildMessages()
{
    m_searchEverywhere = bordered(QStringLiteral("Search Everywhere"), QStringLiteral("search.everywhere"));
    connect(m_searchEverywhere, &QPushButton::clicked, this, [this] {
        // A changed copy of the whole query goes back to the store, so the words and the other
        // filters are kept.
        SearchQuery query = m_stores.search.query();
        query.location = SearchQuery::Location::everywhere();
        m_stores.search.setQuery(std::move(query));
    });
    m_failure = search::messageView(QStringLiteral("Search Failed"), {}, { m_searchEverywhere });
    m_failure->setObjectName(QStringLiteral("search.failure"));

    m_clearFilters = bordered(QStringLiteral("Clear Filters"), QStringLiteral("search.clearFilters"));
    // Starts a new query from the text alone instead of resetting the filters one by one.
    connect(m_clearFilters, &QPushButton::clicked, this,
            [this] { m_stores.search.setQuery(SearchQuery::withText(m_stores.search.query().text)); });
    m_showPackages = bordered({}, QStringLiteral("search.showPackages"));
    connect(m_showPackages, &QPushButton::clicked, this, [this] {
        SearchQuery query = m_stores.search.query();
        query.insidePackages = true;
        m_stores.search.setQuery(std::move(query));
    });
    m_noMatches = search::messageView({}, {}, { m_clearFilters, m_showPackages });
    m_noMatches->setObjectName(QStringLiteral("search.noMatches"));
}

QString SearchView::noMatchesTitle(const SearchQuery &answered)
{
    const auto words = answered.terms();
    if (words.empty())
        return QStringLiteral("No matches.");
    return QStringLiteral("No matches for “%1”.").arg(QString::fromStdString(joined(words)));
}

// The second test keeps the bar up for a deletion on show even when no hit is ticked any more.
bool SearchView::showsBar() const
{
    return !m_stores.search.checked().empty() ||
        DeletionBar::showsDeletion(m_stores.cleanup, CleanupStore::Kind::search);
}

// The order of the tests matters: an empty query shows the start page even if a failure or an old
// answer is still there, and a failure hides an earlier answer. Answering is left for a query with
// neither. The area is one input next to the engine's and the scan's state, and refresh() looks at
// it only for PageKind::own.
SearchView::State SearchView::decide() const
{
    const SearchStore &search = m_stores.search;
    Area area = Area::answering;
    if (search.query().isEmpty())
        area = Area::start;
    else if (search.failure())
        area = Area::failure;
    else if (search.results() && search.resultsQuery())
        area = search.results()->items.empty() ? Area::noMatches : Area::results;
    return State::decide(m_stores.engine.state(), PageScan::of(m_stores.scan), area);
}

void SearchView::refresh()
{
    const bool hasReport = m_stores.scan.report().has_value();
    // A first scan has no report, so the line appears for rescans only.
    m_progressLine->setVisible(hasReport && m_stores.scan.job().is(ScanJob::Kind::scanning));
    // Read before setVisible() below, which changes what isHidden() returns.
    const bool headerAppears = hasReport && m_header->isHidden();
    m_header->setVisible(hasReport);
    // Set before the two calls that follow: the page picker reads m_state, not a state of its own.
    m_state = decide();
    refreshMessages();
    // The outer switch goes by page kind, the inner one by area. Whatever neither names, answering
    // included, gets the spinner.
    m_content->show(m_state, [this]() -> QWidget * {
        switch (m_state.kind) {
        case PageKind::noScan:
            return m_noScan;
        case PageKind::own:
            break;
        default:
            return m_loading;
        }
        switch (m_state.own) {
        case Area::start:
            return m_start;
        case Area::failure:
            return m_failure;
        case Area::noMatches:
            return m_noMatches;
        case Area::results:
            return m_results;
        case Area::answering:
            break;
        }
        return m_loading;
    });
    // decide() gives Area::results only with an answer at hand, which is what lets the results be
    // dereferenced here.
    if (m_state.is(Area::results))
        m_summary->setAnswer(*m_stores.search.results(), *m_stores.scan.report());
    const bool bar = showsBar();
    m_divider->setVisible(bar);
    m_bar->setVisible(bar);
    // Takes up a focus request made while the page had no report and so no field to show.
    if (headerAppears && m_wantsFocus)
        focusWhenShown();
}

// Brings the message pages up to date whether or not one is on screen, so that they are right when
// the content area turns to them.
void SearchView::refreshMessages()
{
    const auto &engine = m_stores.engine.state();
    // A scan can be started only when no job is running and the engine is ready.
    m_scanButton->setEnabled(m_stores.jobs.isIdle() && engine.kind == EngineStore::State::Kind::Ready);

    const SearchStore &search = m_stores.search;
    search::messageText(m_failure)->setText(QString::fromStdString(search.failure().value_or("")));
    search::messageText(m_failure)->setVisible(search.failure().has_value());
    // Goes by the query as it is now, while the no-match page below goes by the query that was
    // answered: the two differ while a new answer is awaited.
    m_searchEverywhere->setVisible(search.query().location != SearchQuery::Location::everywhere());

    // The no-match page then keeps its old text; decide() does not choose it without an answer.
    if (!search.results() || !search.resultsQuery() || !m_stores.scan.report())
        return;
    const SearchResults &found = *search.results();
    const SearchQuery &answered = *search.resultsQuery();
    search::messageTitle(m_noMatches)->setText(noMatchesTitle(answered));
    search::messageText(m_noMatches)->setText(SearchSummary::searchedText(found, *m_stores.scan.report()));
    search::messageText(m_noMatches)->setVisible(true);
    m_clearFilters->setVisible(answered.hasFilters());
    // Offered only if the answer left packages out and there are hits in them: with 12 the button
    // reads "Show 12 inside apps and packages", with 0 it is hidden.
    m_showPackages->setVisible(found.insidePackages > 0 && !answered.insidePackages);
    m_showPackages->setText(
        QString::fromStdString("Show " + Format::number(found.insidePackages) + " inside apps and packages"));
}

// For a stopped engine or a failed scan the message is the content stack's current view, as this
// page has no widget of its own for them.
QWidget *SearchView::message() const
{
    switch (m_state.kind) {
    case PageKind::engineStopped:
    case PageKind::scanFailed:
        return m_content->view();
    case PageKind::noScan:
        return m_noScan;
    case PageKind::own:
        break;
    default:
        return nullptr;
    }
    if (m_state.own == Area::failure)
        return m_failure;
    if (m_state.own == Area::noMatches)
        return m_noMatches;
    return nullptr;
}

// Runs for each new report, whatever m_prepared says; the flag only tells showEvent() that it has
// been done. The callback may arrive after the page is gone, hence the QPointer.
void SearchView::prepare()
{
    m_prepared = true;
    QPointer<SearchView> self(this);
    m_stores.search.prepare(m_stores.scan.report(), m_stores.scan.scope(), [self] {
        if (self)
            self->m_stores.search.warmUp();
    });
}

void SearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Covers a report that was there before the page connected to the store, for which no signal
    // will come.
    if (!m_prepared)
        prepare();
    // Arrowing through the sidebar passes this page: the keyboard stays where the user moves it.
    const QWidget *focus = QApplication::focusWidget();
    // Only a visible focus ring outside this page holds the field back; focus already within the
    // page does not.
    if (FocusRing::shows(focus) && !isAncestorOf(focus))
        return;
    focusWhenShown();
}

void SearchView::focusWhenShown()
{
    // Stays set when the field cannot take the focus yet, so that refresh() tries again once the
    // header appears.
    m_wantsFocus = true;
    // After the show has reached the children; the field exists only with a report.
    QTimer::singleShot(0, this, [this] {
        // isHidden() asks about the header alone, isVisible() also about everything around the
        // field: on a page that is not on screen the request stays pending.
        if (m_header->isHidden() || !m_field->isVisible())
            return;
        m_field->focusField();
        m_wantsFocus = false;
    });
}

} // namespace sorvik

#include "moc_SearchView.cpp"
