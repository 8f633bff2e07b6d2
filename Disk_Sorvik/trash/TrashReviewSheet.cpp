/*
 * Builds the review dialog around a tick list and its model, and guards the way to the deletion.
 * Ticks, new listings and job changes all lead to refresh, which works out the footer again from
 * the model. Delete goes through three steps: askToDelete freezes the ticked paths and puts the
 * question, confirmed hands them to the callback, and the dialog closes only if that callback
 * reports a start.
 */
#include "Disk_Sorvik/trash/TrashReviewSheet.h"

#include "Disk_Sorvik/review/ReviewFooter.h"
#include "Disk_Sorvik/review/TickListView.h"
#include "Disk_Sorvik/trash/TrashReviewModel.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ChoiceGroup.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SegmentButton.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/settings/SettingsStore.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace sorvik {
namespace {

TrashSort storedSort(const SettingsStore &defaults)
{
    // A preference that was never set is passed on as an empty string, which leaves the fallback
    // to TrashSort.
    return TrashSort::stored(defaults.string(TrashSort::kPreference).value_or(std::string()));
}

// Shared by the Delete button and the question, so both word the amount the same way.
QString countAndSize(std::size_t count, std::uint64_t bytes)
{
    return qtText(Format::items(count) + " (" + Format::bytes(bytes) + ")");
}

} // namespace

// The model has to be initialised before the list, which takes a reference to it; the member order
// in the class ensures this.
TrashReviewSheet::TrashReviewSheet(TrashListing listing, TrashSelection selection, SettingsStore &defaults,
                                   JobCenter &jobs, SystemTime now, Delete onDelete, QWidget *parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_jobs(jobs)
    , m_onDelete(std::move(onDelete))
    , m_model(new TrashReviewModel(std::move(listing), std::move(selection), storedSort(defaults), now, this))
    , m_list(new TickListView(*m_model, this))
{
    setObjectName(QStringLiteral("trash.review"));
    setWindowTitle(tr("Review Trash"));
    setMinimumSize(640, 520);
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, Theme::canvas.resolve(this));
    setPalette(canvas);
    m_list->setObjectName(QStringLiteral("trash.review.list"));
    m_list->setAccessibleName(tr("Trash items"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // header() and footer() also create the sort control, the labels and the Delete button, so
    // both must run before the tab order is set and before the first refresh.
    column->addWidget(header());
    column->addWidget(m_list, 1);
    column->addWidget(footer());
    // The list was made before the sort control above it; Tab meets them in the order they show.
    QWidget::setTabOrder(m_sorts->buttons().constLast(), m_list);

    connect(m_model, &TrashReviewModel::ticksChanged, this, &TrashReviewSheet::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &TrashReviewSheet::refresh);
    refresh();
}

QWidget *TrashReviewSheet::header()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 14, 20, 14);
    row->addWidget((new TextLabel(tr("Review Trash"), TextStyle::title3, TextLabel::Tone::primary, bar))->semibold());
    row->addStretch(1);
    m_sorts = new ChoiceGroup(bar);
    const std::pair<const char *, TrashSort::Key> choices[] = {
        { QT_TR_NOOP("Size"), TrashSort::Key::size },
        { QT_TR_NOOP("Date Trashed"), TrashSort::Key::date },
        { QT_TR_NOOP("Name"), TrashSort::Key::name },
    };
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto &[title, key] : choices) {
        // The sides follow from the keys, not from the position in the array: a reordered or
        // longer list of choices needs this adjusted too.
        const auto side = key == TrashSort::Key::size ? SegmentButton::Side::leading
            : key == TrashSort::Key::name             ? SegmentButton::Side::trailing
                                                      : SegmentButton::Side::middle;
        auto *segment = new SegmentButton(tr(title), side, bar);
        segment->setObjectName(QStringLiteral("trash.review.sort.") + qtText(TrashSort { key }.rawValue()));
        // The key's integer value serves as the button id, and the handler below casts it back to
        // a key.
        m_sorts->addButton(segment, int(key));
        segments->addWidget(segment);
    }
    // Done before the connection is made, so showing the stored order cannot write the preference
    // again.
    m_sorts->select(int(m_model->sort().key));
    row->addLayout(segments);
    connect(m_sorts, &ChoiceGroup::chosen, this,
            [this](int id) { setSortKey(TrashSort { static_cast<TrashSort::Key>(id) }); });
    return bar;
}

QWidget *TrashReviewSheet::footer()
{
    const ReviewFooter foot(this, { QStringLiteral("trash.review."), QStringLiteral("note"), QStringLiteral("delete") },
                            QString(), QString());
    m_summary = foot.summary;
    m_note = foot.note;
    m_delete = foot.action;
    connect(m_delete, &QPushButton::clicked, this, &TrashReviewSheet::askToDelete);
    return foot.bar;
}

void TrashReviewSheet::setShow(std::function<void(const std::string &)> show)
{
    m_model->setShow(std::move(show));
}

void TrashReviewSheet::setSortKey(TrashSort sort)
{
    m_defaults.set(TrashSort::kPreference, PropertyValue(std::string(sort.rawValue())));
    // Needed when the order is set from code instead of by a click, so that the control agrees
    // with the list.
    m_sorts->select(int(sort.key));
    m_model->setSort(sort);
}

void TrashReviewSheet::listingChanged(const std::optional<TrashListing> &listing)
{
    // No refresh call is needed, because the model emits ticksChanged once it has taken the
    // listing.
    if (listing)
        m_model->setListing(*listing);
}

QString TrashReviewSheet::summary() const
{
    return m_summary->text();
}

QString TrashReviewSheet::note() const
{
    return m_note->text();
}

void TrashReviewSheet::refresh()
{
    const TrashListing &listing = m_model->listing();
    const TrashSelection &selection = m_model->selection();
    std::size_t total = 0;
    // Counts the items actually listed, not the count field that the folder headers show.
    for (const auto &trash : listing.trashes)
        total += trash.items.size();
    const std::size_t ticked = selection.tickedItemCount(listing);
    const std::uint64_t bytes = selection.tickedBytes(listing);
    m_summary->setText(qtText(Format::number(ticked) + " of " + Format::items(total) + " · " + Format::bytes(bytes)));
    m_delete->setText(tr("Delete %1…").arg(countAndSize(ticked, bytes)));
    m_delete->setEnabled(ticked > 0 && m_jobs.isIdle());
    // Only the busy note is cleared once the jobs are idle; any other text stays. The comparison
    // uses the translated text, as that is what confirmed() puts there.
    if (m_jobs.isIdle() && m_note->text() == tr(kBusy))
        m_note->clear();
    m_note->setVisible(!m_note->text().isEmpty());
}

void TrashReviewSheet::askToDelete()
{
    const TrashListing &listing = m_model->listing();
    const TrashSelection &selection = m_model->selection();
    // What the question names is what goes, even when the listing changes while it is up.
    std::vector<std::string> frozen = selection.tickedPaths(listing);
    // This method is public and can be called without the button, so the disabled state alone
    // would not keep an empty question away.
    if (frozen.empty())
        return;
    // Count and size are both taken now, before the question opens and before the list is moved
    // into the handler below.
    const QString what = countAndSize(frozen.size(), selection.tickedBytes(listing));
    const QString message = selection.allTicked(listing)
        ? qtText("Everything in the Trash " + listing.placesPhrase() + ". This can’t be undone.")
        : tr("Unticked items stay in the Trash. This can’t be undone.");
    // The question can outlast the sheet; the pointer then turns null and the answer does nothing.
    QPointer<TrashReviewSheet> self(this);
    ConfirmAlert::present(this, tr("Permanently Delete %1?").arg(what), message, tr("Delete"),
                          [self, frozen = std::move(frozen)] {
                              if (self)
                                  self->confirmed(frozen);
                          });
}

QMessageBox *TrashReviewSheet::question() const
{
    return ConfirmAlert::showing(this);
}

void TrashReviewSheet::confirmed(const std::vector<std::string> &frozen)
{
    if (frozen.empty() || !m_onDelete)
        return;
    // A refused start keeps the sheet open with its ticks, so the user can try again; refresh
    // removes the note when the jobs become idle.
    if (!m_onDelete(frozen)) {
        m_note->setText(tr(kBusy));
        m_note->setVisible(true);
        return;
    }
    accept();
}

} // namespace sorvik

#include "moc_TrashReviewSheet.cpp"
