/*
 * Runs the review dialog from loading through ticking to handing over the result. reload() asks
 * m_load for findings, loaded() receives the answer and sends the grouping to a pool thread, and
 * built() puts the finished review into the model back on the application's thread. refresh()
 * derives what the dialog shows from the phase, the review, the warning and the job state, so a
 * change to one of these has to be followed by a call to it. A generation number ties each answer
 * to the reload that asked for it, and late ones are dropped. apply() ends the dialog and passes
 * the chosen paths to the callback.
 */
#include "Disk_Sorvik/review/CleanReviewSheet.h"

#include "Disk_Sorvik/devdata/FindingMenu.h"
#include "Disk_Sorvik/review/CleanReviewModel.h"
#include "Disk_Sorvik/review/ReviewFooter.h"
#include "Disk_Sorvik/review/TickListView.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/files/FileActions.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The values serve as page indexes in m_content, so the constructor has to insert the pages in
// this order, starting from 0.
enum Page { loadingPage, failedPage, emptyPage, listPage };

// Equal stretches above and below keep inner in the middle. Adding it to the layout makes holder
// its parent, whatever parent it was created with.
QWidget *centred(QWidget *inner, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

} // namespace

// The order matters at both ends: m_model has to exist before m_list takes a reference to it, and
// header(), failedView() and footer() have to create their labels before reload() runs, because
// reload() calls refresh(), which writes to all of them.
CleanReviewSheet::CleanReviewSheet(JobCenter &jobs, Scope scope, Load load, Clean onClean, std::string home,
                                   QWidget *parent)
    : QDialog(parent)
    , m_jobs(jobs)
    , m_scope(std::move(scope))
    , m_load(std::move(load))
    , m_onClean(std::move(onClean))
    , m_showInFiles([](const QString &path) { FileActions::showInFileManager({ path }); })
    , m_model(new CleanReviewModel(std::move(home), this))
    , m_list(new TickListView(*m_model, this))
{
    setObjectName(QStringLiteral("overview.cleanReview"));
    setWindowTitle(tr("Safe to Clean"));
    setMinimumSize(640, 520);
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, Theme::canvas.resolve(this));
    setPalette(canvas);
    m_list->setObjectName(QStringLiteral("overview.cleanReview.list"));
    m_list->setAccessibleName(tr("Safe to clean"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CleanReviewSheet::showMenu);

    m_content = new QStackedWidget(this);
    m_content->insertWidget(loadingPage, centred(new Spinner(Spinner::kSmall, this), this));
    m_content->insertWidget(failedPage, failedView());
    m_content->insertWidget(
        emptyPage,
        centred(new TextLabel(tr("Nothing safe to clean."), TextStyle::body, TextLabel::Tone::secondary, this), this));
    m_content->insertWidget(listPage, m_list);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(m_content, 1);
    column->addWidget(footer());

    // Both signals lead to the same refresh: ticks change the counts and the button's title, and a
    // job that starts or ends changes whether the button can be pressed.
    connect(m_model, &CleanReviewModel::ticksChanged, this, &CleanReviewSheet::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &CleanReviewSheet::refresh);
    reload();
}

CleanReviewSheet::~CleanReviewSheet() = default;

const CleanReview &CleanReviewSheet::review() const
{
    return m_model->review();
}

// Gives null for a row out of range, including the -1 that showMenu passes for no line, and for
// headers and groups, whose menuPath is empty.
std::unique_ptr<QMenu> CleanReviewSheet::menuFor(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const QString path = m_model->line(row).menuPath;
    if (path.isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    FindingMenu::fill(*menu, path, m_showInFiles);
    return menu;
}

void CleanReviewSheet::showMenu(const QPoint &pos)
{
    // The line under the pointer; else the current line, as the menu key may place the menu anywhere.
    QModelIndex index = m_list->indexAt(pos);
    QPoint at = pos;
    if (!index.isValid()) {
        index = m_list->currentIndex();
        at = m_list->visualRect(index).center();
    }
    // With no current line either, the row is -1 and no menu opens, so the centre of the empty
    // rectangle is never used. The menu lives until exec() returns, as the condition's variable
    // owns it.
    if (const auto menu = menuFor(index.isValid() ? index.row() : -1))
        menu->exec(m_list->viewport()->mapToGlobal(at));
}

QWidget *CleanReviewSheet::header()
{
    auto *bar = new QWidget(this);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(4);
    column->addWidget(
        (new TextLabel(tr("Safe to Clean"), TextStyle::title3, TextLabel::Tone::primary, bar))->semibold());
    column->addWidget((new TextLabel(tr("They rebuild on their own and won’t go to the Trash."), TextStyle::callout,
                                     TextLabel::Tone::secondary, bar))
                          ->wrapping());
    // Both notes start empty; refresh() fills them and hides whichever has nothing to say.
    m_skipNote = (new TextLabel(QString(), TextStyle::callout, TextLabel::Tone::secondary, bar))->wrapping();
    m_skipNote->setObjectName(QStringLiteral("overview.cleanReview.skipNote"));
    m_warningLabel = (new TextLabel(QString(), TextStyle::callout, TextLabel::Tone::secondary, bar))->wrapping();
    m_warningLabel->setObjectName(QStringLiteral("overview.cleanReview.warning"));
    column->addWidget(m_skipNote);
    column->addWidget(m_warningLabel);
    return bar;
}

QWidget *CleanReviewSheet::failedView()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    m_failure = (new TextLabel(QString(), TextStyle::body, TextLabel::Tone::secondary, box))->wrapping();
    m_failure->setAlignment(Qt::AlignHCenter);
    m_failure->setObjectName(QStringLiteral("overview.cleanReview.failure"));
    auto *again = new BorderedButton(tr("Try Again"), box);
    again->setObjectName(QStringLiteral("overview.cleanReview.tryAgain"));
    connect(again, &QPushButton::clicked, this, &CleanReviewSheet::reload);
    column->addWidget(m_failure);
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The title given to the button here lasts only until the first refresh(), which takes it from the
// review's primary action.
QWidget *CleanReviewSheet::footer()
{
    const ReviewFooter foot(
        this, { QStringLiteral("overview.cleanReview."), QStringLiteral("excludeNote"), QStringLiteral("clean") },
        tr("Unticked items are excluded from later cleans."), tr("Clean"));
    m_summary = foot.summary;
    m_excludeNote = foot.note;
    m_primary = foot.action;
    connect(m_primary, &QPushButton::clicked, this, &CleanReviewSheet::apply);
    return foot.bar;
}

// Raising the generation makes any answer still under way stale. The phase is set before m_load is
// called, so a loader that answers at once doesn't have its result overwritten. Without a loader
// the sheet stays on the loading page.
void CleanReviewSheet::reload()
{
    const std::uint64_t generation = ++m_generation;
    m_phase = Phase::loading;
    m_warning.reset();
    refresh();
    if (!m_load)
        return;
    // The answer may arrive after the sheet is gone; the guarded pointer is then null and the
    // answer is discarded.
    QPointer<CleanReviewSheet> self(this);
    m_load([self, generation](QueryResult<SafeFindings> answer) {
        if (self)
            self->loaded(generation, std::move(answer));
    });
}

void CleanReviewSheet::loaded(std::uint64_t generation, QueryResult<SafeFindings> answer)
{
    // If Try Again raised the generation from 1 to 2, an answer carrying 1 stops here and can't
    // replace the newer load.
    if (generation != m_generation)
        return;
    if (auto *failure = std::get_if<QueryFailure>(&answer)) {
        m_phase = Phase::failed;
        m_message = failure->message.empty() ? std::string("The list couldn’t be loaded.") : failure->message;
        return refresh();
    }
    // The findings are held by a shared pointer so that the task, which has to be copyable, can be
    // copied without copying them.
    auto found = std::make_shared<SafeFindings>(std::move(std::get<SafeFindings>(answer)));
    QPointer<CleanReviewSheet> self(this);
    const Scope scope = m_scope;
    // Thousands of findings are grouped and sorted away from the main thread.
    QThreadPool::globalInstance()->start([self, generation, found, scope] {
        CleanReview review(found->findings, scope.skipping, scope.onlyCategory);
        std::optional<std::string> warning;
        if (!found->warnings.empty())
            warning = found->warnings.front();
        // The worker only carries self along; it is tested and used in the queued call, on the
        // application object's thread. That object is the target rather than the sheet, which may
        // have been destroyed while the review was being built.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, review = std::move(review), warning = std::move(warning)]() mutable {
                if (self)
                    self->built(generation, std::move(review), std::move(warning));
            },
            Qt::QueuedConnection);
    });
}

// The generation is checked a second time because another reload may have begun during the build.
// setReview() emits ticksChanged while the phase is still loading, so the refresh() at the end is
// the one that brings up the list.
void CleanReviewSheet::built(std::uint64_t generation, CleanReview review, std::optional<std::string> warning)
{
    if (generation != m_generation)
        return;
    m_model->setReview(std::move(review));
    m_warning = std::move(warning);
    m_phase = Phase::loaded;
    refresh();
}

// Without skipped titles there is no note, even when only is set; otherwise only takes precedence
// over the number of titles.
std::string CleanReviewSheet::skipNote(const std::vector<std::string> &titles, const std::optional<std::string> &only)
{
    if (titles.empty())
        return {};
    if (only)
        return "Only " + *only + " this time. The rest stays, and isn’t excluded.";
    if (titles.size() == 1)
        return titles.front() + " stays this time, as picked in the tray panel.";
    std::string joined;
    // The loop stops before the last title, which is joined with "and". Titles A, B and C give "A,
    // B", then "A, B and C stay this time".
    for (std::size_t i = 0; i + 1 < titles.size(); ++i)
        joined += (i > 0 ? ", " : "") + titles[i];
    return joined + " and " + titles.back() + " stay this time, as picked in the tray panel.";
}

void CleanReviewSheet::refresh()
{
    const CleanReview &shown = review();
    // During a repeated load the model still holds the previous review, so the notes, the counts
    // and the button depend on this flag and not on the review alone.
    const bool loaded = m_phase == Phase::loaded;
    m_content->setCurrentIndex(m_phase == Phase::loading      ? loadingPage
                                   : m_phase == Phase::failed ? failedPage
                                   : shown.sections().empty() ? emptyPage
                                                              : listPage);
    m_failure->setText(qtText(m_message));
    const std::string note = loaded ? skipNote(shown.skippedTitles(), m_scope.onlyTitle) : std::string();
    m_skipNote->setText(qtText(note));
    m_skipNote->setVisible(!note.empty());
    m_warningLabel->setText(qtText(m_warning.value_or(std::string())));
    m_warningLabel->setVisible(m_warning.has_value());
    const bool counted = loaded && shown.totalCount() > 0;
    m_summary->setText(qtText(Format::number(shown.tickedCount()) + " of " + Format::items(shown.totalCount()) + " · " +
                              Format::bytes(shown.tickedBytes())));
    m_summary->setVisible(counted);
    m_excludeNote->setVisible(counted && shown.hasUnticked());
    const auto action = shown.primaryAction();
    m_primary->setText(qtText(action.title));
    // The button needs a loaded review, an action to perform and no running job.
    m_primary->setEnabled(loaded && action.kind != CleanReview::PrimaryAction::Kind::none && m_jobs.isIdle());
}

// Checks the phase and the action itself, as it can be called without the button. The lists are
// taken from the review before accept() closes the dialog, and the callback runs after that.
void CleanReviewSheet::apply()
{
    const CleanReview &shown = review();
    if (m_phase != Phase::loaded || shown.primaryAction().kind == CleanReview::PrimaryAction::Kind::none)
        return;
    auto changes = shown.changes();
    auto clean = shown.tickedPaths();
    accept();
    if (m_onClean)
        m_onClean(std::move(clean), std::move(changes.exclude), std::move(changes.include));
}

// This and the next three getters ask isHidden(), which reflects the label's own setting, so they
// answer correctly even before the dialog is on screen. A hidden label reads as empty although it
// may still hold text.
QString CleanReviewSheet::skipNote() const
{
    return m_skipNote->isHidden() ? QString() : m_skipNote->text();
}
QString CleanReviewSheet::warning() const
{
    return m_warningLabel->isHidden() ? QString() : m_warningLabel->text();
}
QString CleanReviewSheet::summary() const
{
    return m_summary->isHidden() ? QString() : m_summary->text();
}
QString CleanReviewSheet::excludeNote() const
{
    return m_excludeNote->isHidden() ? QString() : m_excludeNote->text();
}
// The text of the last failure stays after a later load succeeds, so it describes the present
// state only while phase() is failed.
QString CleanReviewSheet::message() const
{
    return m_failure->text();
}

} // namespace sorvik

#include "moc_CleanReviewSheet.cpp"
