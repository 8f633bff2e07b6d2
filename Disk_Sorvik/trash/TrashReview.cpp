/*
 * Shows one page at a time, chosen by rebuild() from the last Values: the running emptying, its
 * outcome, a problem, the Trash's contents, or a line saying it is empty. Pages are not updated in
 * place; show(), and a progress event during a run, build a new widget tree and swap it into the
 * column. The pages decide nothing themselves: their buttons call the Actions given by the owner,
 * which changes the stores and calls show() again. An action left unset makes its button do
 * nothing.
 */
#include "Disk_Sorvik/trash/TrashReview.h"

#include "Disk_Sorvik/review/TickListDelegate.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SlotContent.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

// The outcome names at most this many items left behind and sums up the rest in one line, which
// bounds the popover's height.
constexpr std::size_t kLeftBehindLines = 5;

// Returns the widget and hands its layout back through column. Margins are zero so that nested
// blocks line up; the inset comes from the review's own 16 pixels.
QWidget *block(QWidget *parent, int spacing, QVBoxLayout *&column)
{
    auto *widget = new QWidget(parent);
    column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return widget;
}

// For texts whose length is not known beforehand: they wrap within the fixed width, where a plain
// TextLabel is used for short lines.
TextLabel *label(const QString &text, TextStyle style, TextLabel::Tone tone, QWidget *parent)
{
    auto *shown = new TextLabel(text, style, tone, parent);
    shown->wrapping();
    return shown;
}

} // namespace

TrashReview::TrashReview(ScanProgress &progress, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_actions(std::move(actions))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("trash.popover"));
    setFixedWidth(kWidth);
    m_column->setContentsMargins(16, 16, 16, 16);
    // The progress matters to the running page alone, so events in any other state do not rebuild
    // what is shown.
    connect(&m_progress, &ScanProgress::latestChanged, this, [this] {
        if (m_values.cleanup.isRunning())
            rebuild();
    });
    rebuild();
}

void TrashReview::show(Values values)
{
    m_values = std::move(values);
    rebuild();
}

// A cleanup can fail at reading too, so its message is looked at as well: one that begins with
// "Can't read", with either apostrophe, gets the reading title even when reading is false. rfind
// with position 0 compares at the start only. The match depends on the English wording, so a
// message reworded at its source would get the other title.
QString TrashReview::problemTitle(const std::string &message, bool reading)
{
    if (reading || message.rfind("Can't read", 0) == 0 || message.rfind("Can’t read", 0) == 0)
        return tr("Can’t Read the Trash");
    return tr("Couldn’t Empty the Trash");
}

void TrashReview::rebuild()
{
    const CleanupState &cleanup = m_values.cleanup;
    QWidget *content = nullptr;
    // The cleanup's state goes before the listing: a running, finished or failed one covers it
    // until the owner passes idle again. Within idle, a failure goes before a listing that may
    // still be there from an earlier load.
    switch (cleanup.is) {
    case CleanupState::Case::running:
        content = emptying();
        break;
    case CleanupState::Case::finished:
        // A finished state without a result is shown as an empty one, since an empty optional must
        // not be dereferenced.
        content = outcome(cleanup.result.value_or(CleanupResult {}));
        break;
    case CleanupState::Case::failed:
        content = problem(cleanup.message, false);
        break;
    case CleanupState::Case::idle:
        if (m_values.failure)
            content = problem(*m_values.failure, true);
        else if (m_values.listing && m_values.listing->count > 0)
            content = contents(*m_values.listing);
        else
            content = label(tr("The Trash is empty."), TextStyle::callout, TextLabel::Tone::secondary, this);
        break;
    }
    content->setObjectName(QStringLiteral("trash.popover.content"));
    replaceSlotContent(m_column, m_content, content);
    // A child made after its parent was shown starts hidden, and a layout leaves hidden widgets
    // out, so it is shown before adjustSize() measures.
    m_content->show();
    adjustSize();
}

// The first button is optional and stands on the left; the stretch pushes the last to the right
// edge. setLayout() makes the holder the parent of both.
QWidget *TrashReview::buttonRow(QWidget *parent, QWidget *first, QWidget *last)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (first)
        row->addWidget(first);
    row->addStretch(1);
    row->addWidget(last);
    auto *holder = new QWidget(parent);
    holder->setLayout(row);
    return holder;
}

QWidget *TrashReview::contents(const TrashListing &listing)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = block(this, 12, column);
    QVBoxLayout *heading = nullptr;
    QWidget *head = block(content, 2, heading);
    heading->addWidget(new TextLabel(tr("Trash"), TextStyle::headline, TextLabel::Tone::primary, head));
    heading->addWidget(new TextLabel(qtText(Format::items(std::uint64_t(std::max<std::int64_t>(0, listing.count))) +
                                            " · " + Format::bytes(listing.allocatedBytes)),
                                     TextStyle::body, TextLabel::Tone::secondary, head));
    column->addWidget(head);

    // Pointers into the listing spare a copy of each entry and let the order change without
    // touching the listing. They are used within this call only.
    std::vector<const TrashListing::Trash *> places;
    for (const auto &trash : listing.trashes)
        places.push_back(&trash);
    // Largest first, with equal sizes kept in the listing's order: 5, 9, 5 becomes 9 and then the
    // two fives as they came.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto *a, const auto *b) { return a->allocatedBytes > b->allocatedBytes; });
    QVBoxLayout *rows = nullptr;
    QWidget *list = block(content, 8, rows);
    for (const auto *trash : places) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *size = new TextLabel(qtText(Format::bytes(trash->allocatedBytes)), TextStyle::body,
                                   TextLabel::Tone::primary, list);
        size->setFixedWidth(72);
        size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *name = new TextLabel(qtText(trash->name), TextStyle::body, TextLabel::Tone::primary, list);
        // With the Ignored policy the name's length does not count towards the layout's width, so
        // a long name gives way instead of pushing the Show button out of the fixed width.
        name->setMinimumWidth(1);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *show = new BorderedButton(tr("Show"), list);
        show->setObjectName(QStringLiteral("trash.popover.show"));
        show->setFont(Typography::font(TextStyle::callout));
        show->setFixedSize(TickListDelegate::kShowWidth, TickListDelegate::kShowHeight);
        show->setToolTip(tr("Show in Files"));
        // Copied because the click comes after this call, when show() may have replaced the
        // listing.
        const std::string path = trash->path.display;
        connect(show, &QPushButton::clicked, this, [this, path] {
            if (m_actions.show)
                m_actions.show(path);
        });
        line->addWidget(size);
        line->addWidget(name, 1);
        line->addWidget(show);
        rows->addLayout(line);
    }
    column->addWidget(list);
    auto *empty = new ProminentButton(tr("Empty Trash…"), content);
    empty->setObjectName(QStringLiteral("trash.popover.empty"));
    // Off while a job runs; the owner calls show() again when that changes, which builds the
    // button anew.
    empty->setEnabled(m_values.canEmpty);
    connect(empty, &QPushButton::clicked, this, [this] {
        if (m_actions.empty)
            m_actions.empty();
    });
    column->addWidget(buttonRow(content, nullptr, empty));
    return content;
}

QWidget *TrashReview::emptying()
{
    // There may be no event yet at the start. With a listing of 40 items the title then counts 0
    // of 40, and once an event reports 10 of 50 its own total takes over.
    const auto &event = m_progress.latest();
    const std::uint64_t done = event ? event->itemsDone.value_or(0) : 0;
    std::uint64_t total = 0;
    if (event && event->itemsTotal)
        total = *event->itemsTotal;
    else if (m_values.listing)
        total = std::uint64_t(std::max<std::int64_t>(0, m_values.listing->count));
    QVBoxLayout *column = nullptr;
    QWidget *content = block(this, 12, column);
    column->addWidget(new TextLabel(qtText("Emptying… " + Format::number(done) + " of " + Format::number(total)),
                                    TextStyle::headline, TextLabel::Tone::primary, content));
    auto *bar = new QProgressBar(content);
    bar->setObjectName(QStringLiteral("trash.popover.progress"));
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    // A total taken from the listing alone never drives the bar.
    if (total > 0 && event && event->itemsTotal) {
        bar->setRange(0, 1000);
        // Scaled to a thousand steps because the 64-bit counts may not fit the bar's int range: 10
        // of 50 gives 200. The min keeps a count that has run past its total at 1000.
        bar->setValue(int(1000.0 * double(std::min(done, total)) / double(total)));
    } else {
        // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a share.
        bar->setRange(0, 0);
    }
    column->addWidget(bar);
    const std::uint64_t freed = event ? event->bytesFreed.value_or(0) : 0;
    column->addWidget(new TextLabel(qtText(Format::bytes(freed) + " freed"), TextStyle::callout,
                                    TextLabel::Tone::secondary, content));
    auto *stop = new BorderedButton(tr("Stop"), content);
    stop->setObjectName(QStringLiteral("trash.popover.stop"));
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_actions.stop)
            m_actions.stop();
    });
    column->addWidget(buttonRow(content, nullptr, stop));
    return content;
}

QWidget *TrashReview::outcome(const CleanupResult &result)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = block(this, 12, column);
    column->addWidget(label(qtText(result.summary()), TextStyle::headline, TextLabel::Tone::primary, content));
    // Either note may be absent, and then it takes up no line.
    for (const auto &note : { result.shortfallNote(), result.inUseNote("empty the Trash again") }) {
        if (note)
            column->addWidget(label(qtText(*note), TextStyle::callout, TextLabel::Tone::secondary, content));
    }
    const auto left = result.leftBehind();
    if (!left.empty()) {
        QVBoxLayout *lines = nullptr;
        QWidget *list = block(content, 4, lines);
        // With 8 items left behind, five are named and the line after them stands for the other 3;
        // with exactly 5 there is no such line.
        for (std::size_t i = 0; i < std::min(left.size(), kLeftBehindLines); ++i)
            lines->addWidget(label(qtText(left[i].name + " · " + left[i].reason), TextStyle::callout,
                                   TextLabel::Tone::primary, list));
        if (left.size() > kLeftBehindLines)
            lines->addWidget(
                label(tr("and %1").arg(qtText(CountText::of(left.size() - kLeftBehindLines, "other", "others"))),
                      TextStyle::callout, TextLabel::Tone::primary, list));
        column->addWidget(list);
    }
    auto *done = new BorderedButton(tr("Done"), content);
    done->setObjectName(QStringLiteral("trash.popover.done"));
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_actions.done)
            m_actions.done();
    });
    column->addWidget(buttonRow(content, nullptr, done));
    return content;
}

QWidget *TrashReview::problem(const std::string &message, bool reading)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = block(this, 12, column);
    column->addWidget(label(problemTitle(message, reading), TextStyle::headline, TextLabel::Tone::primary, content));
    column->addWidget(label(qtText(message), TextStyle::callout, TextLabel::Tone::secondary, content));
    QPushButton *access = nullptr;
    // Offered only when the message itself names the permission, so the button depends on that
    // wording. Otherwise access stays null and buttonRow() leaves the left side empty.
    if (message.find("Full Disk Access") != std::string::npos) {
        access = new BorderedButton(tr("Full Disk Access…"), content);
        access->setObjectName(QStringLiteral("trash.popover.access"));
        connect(access, &QPushButton::clicked, this, [this] {
            if (m_actions.openAccess)
                m_actions.openAccess();
        });
    }
    auto *done = new BorderedButton(tr("Done"), content);
    done->setObjectName(QStringLiteral("trash.popover.done"));
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_actions.done)
            m_actions.done();
    });
    column->addWidget(buttonRow(content, access, done));
    return content;
}

} // namespace sorvik

#include "moc_TrashReview.cpp"
