/*
 * Builds the widgets of the apps list once and then keeps them current through a single path,
 * refresh(). Picking a span, expanding a row and pressing the show button each change one piece of
 * state and call refresh(), which settles the mode, has ActivityAppsLines work out the rows and
 * pushes the result into the labels and row widgets. Row widgets are reused by position, so
 * whatever must follow an app across refreshes is kept by its id instead. Colours are passed down
 * on the same path, which is why a palette change also ends in refresh().
 */
#include "Disk_Sorvik/activity/ActivityAppsCard.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "Disk_Sorvik/activity/ActivityTileTitle.h"
#include "Disk_Sorvik/activity/AppColumns.h"
#include "Disk_Sorvik/activity/AppRow.h"
#include "SorvikKit/activity/ActivityModel.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

constexpr int kMessageHeight = 40;

} // namespace

// Members are initialised in the order the class declares them: m_header has to exist before the
// picker receives it, and m_list before the button and the remainder row that take it as their
// parent.
ActivityAppsCard::ActivityAppsCard(ActivityModel &model, const MonitorStore *monitor, QWidget *parent)
    : CardFrame(parent)
    , m_model(model)
    , m_monitor(monitor)
    , m_header(new QHBoxLayout)
    , m_picker(m_header, tr("Span"), QStringLiteral("apps.span"))
    , m_message(ActivityInk::label(Typography::font(13), this, QStringLiteral("apps.message")))
    , m_list(new QWidget(this))
    , m_rowsBox(new QVBoxLayout)
    , m_show(new BorderedButton({}, m_list))
    , m_remainder(new AppRow({}, m_list))
    , m_footnote(ActivityInk::label(Typography::font(11), this, QStringLiteral("apps.footnote")))
{
    setObjectName(QStringLiteral("appsCard"));
    content()->setSpacing(8);
    m_header->addWidget(new ActivityTileTitle(tr("Apps Using the Disk"), this));
    m_header->addSpacing(12);
    m_header->addStretch(1);
    content()->addLayout(m_header);

    m_message->setFixedHeight(kMessageHeight);
    content()->addWidget(m_message);

    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(AppRow::kSpacing);
    auto *titles = new QWidget(m_list);
    auto *columns = new AppColumns(AppRow::kColumnSpacing, titles);
    // An empty widget fills the first column, above the app names, so that the three titles land
    // in the second to fourth columns.
    auto *nameTitle = new QWidget(titles);
    nameTitle->setFixedHeight(1);
    columns->addWidget(nameTitle);
    m_readTitle = columnTitle(tr("Read"), Qt::AlignRight, titles);
    m_writtenTitle = columnTitle(tr("Written"), Qt::AlignRight, titles);
    m_shareTitle = columnTitle(tr("Share of writes"), Qt::AlignLeft, titles);
    for (QLabel *title : { m_readTitle, m_writtenTitle, m_shareTitle })
        columns->addWidget(title);
    list->addWidget(titles);
    m_rowsBox->setContentsMargins(0, 0, 0, 0);
    m_rowsBox->setSpacing(AppRow::kSpacing);
    // The rows get a layout of their own between the titles and the button. Rows appended to it
    // later therefore stay above the button and the remainder row.
    list->addLayout(m_rowsBox);
    m_show->setObjectName(QStringLiteral("apps.show"));
    connect(m_show, &QPushButton::clicked, this, [this] {
        m_showsAll = !m_showsAll;
        refresh();
    });
    list->addWidget(m_show, 0, Qt::AlignLeft);
    m_remainder->setObjectName(QStringLiteral("apps.remainder"));
    list->addWidget(m_remainder);
    content()->addWidget(m_list);

    m_footnote->setWordWrap(true);
    content()->addWidget(m_footnote);
    // Comes last because refresh() writes to the labels, rows and button set up above.
    refresh();
}

QLabel *ActivityAppsCard::columnTitle(const QString &text, Qt::Alignment alignment, QWidget *parent)
{
    QLabel *title = ActivityInk::label(Typography::font(11), parent);
    title->setText(text);
    title->setAlignment(alignment | Qt::AlignVCenter);
    return title;
}

ActivityAppsCard::Mode ActivityAppsCard::mode() const
{
    // A pick wins for the rest of the card's life, since nothing resets m_mode. Until then the
    // answer is worked out on each call and can change between two refreshes.
    if (m_mode)
        return *m_mode;
    // m_monitor is a QPointer, so it turns null if the store is destroyed first, and the choice
    // then falls to the recent minutes.
    if (m_monitor && m_monitor->isOn())
        return Mode::today;
    return m_model.hasRecentMinutes(m_model.currentTime()) ? Mode::today : Mode::now;
}

void ActivityAppsCard::pick(Mode mode)
{
    m_mode = mode;
    refresh();
}

void ActivityAppsCard::toggle(const std::string &id)
{
    // erase() returns how many ids it removed: 0 means the row was collapsed, so it is added; 1
    // means it was expanded and is now collapsed.
    if (!m_expanded.erase(id))
        m_expanded.insert(id);
    refresh();
}

AppRow *ActivityAppsCard::remainderRow() const
{
    return m_lines.remainder ? m_remainder : nullptr;
}

void ActivityAppsCard::refresh()
{
    const Mode shown = mode();
    const WidgetPalette palette(lookOf(this));
    // Must precede everything below: the message, the visibility of the list and showRows() all
    // read m_lines.
    m_lines = ActivityAppsLines::make(shown, ActivityAppsLines::Sources::from(m_model, m_model.currentTime()));
    m_picker.show(
        { tr("Now"), tr("Today") }, shown == Mode::today ? 1 : 0, palette.look,
        [this](int position) { pick(position == 1 ? Mode::today : Mode::now); }, this);

    QString message;
    // Measuring takes precedence over rows that may already exist, because any message hides the
    // whole list. The second case needs both no rows and no remainder, so a lone remainder row
    // still shows the list.
    if (shown == Mode::now && m_model.now().isMeasuring())
        message = tr("Measuring…");
    else if (m_lines.rows.empty() && !m_lines.remainder)
        message = shown == Mode::today ? tr("Nothing counted yet today.")
                                       : tr("Nothing is reading or writing much right now.");
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_list->setVisible(message.isEmpty());
    m_writtenTitle->setText(shown == Mode::today ? tr("Written") : tr("Write"));
    m_footnote->setText(footnoteText());
    showRows(palette, shown);
    recolor(palette.look);
}

void ActivityAppsCard::showRows(const WidgetPalette &palette, Mode mode)
{
    const std::size_t total = m_lines.rows.size();
    // With 15 rows this gives 12 while collapsed and 15 once expanded; with 12 or fewer it gives
    // them all, and the button is hidden.
    const std::size_t listed = m_showsAll || total <= kListed ? total : kListed;
    while (m_rows.size() < listed) {
        m_rows.push_back(new AppRow([this](const std::string &id) { toggle(id); }, m_list));
        m_rowsBox->addWidget(m_rows.back());
        // Shown with the list, not one event later as a layout would.
        m_rows.back()->show();
    }
    // Surplus widgets go from the back, so the remaining ones keep their positions. Deleting a
    // widget also takes it out of m_rowsBox.
    while (m_rows.size() > listed) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    for (std::size_t i = 0; i < listed; ++i) {
        const auto &line = m_lines.rows[i];
        // A widget may have shown another app before, so each refresh sets everything again. The
        // expanded state is looked up by id and moves with the app when the order changes.
        m_rows[i]->setLine(line, mode, m_lines.totalWritten, m_expanded.count(line.id) > 0, palette);
    }
    m_show->setVisible(total > kListed);
    m_show->setText(m_showsAll ? tr("Show Fewer") : tr("Show All %1").arg(total));
    m_remainder->setVisible(m_lines.remainder.has_value());
    if (m_lines.remainder)
        m_remainder->setLine(*m_lines.remainder, mode, m_lines.totalWritten, false, palette);
}

QString ActivityAppsCard::footnoteText() const
{
    // The same span as Written Today's: from midnight, or from the moment counting began today.
    const ActivityCalendar &calendar = m_model.calendar();
    const SystemTime now = m_model.currentTime();
    const auto since = DailyActivity::countingSince(m_model.currentDays(), calendar);
    // True only if counting started on the calendar day of now. A start on an earlier day, or none
    // at all, gives the midnight wording.
    const bool beganToday = since && DailyActivity::key(*since, calendar) == DailyActivity::key(now, calendar);
    return (beganToday ? tr("Today counts from when counting began, as Written Today does.")
                       : tr("Today counts from midnight.")) +
        tr(" Processes of the system and other accounts are in the last row.");
}

void ActivityAppsCard::recolor(Look look)
{
    const QColor muted = ActivityInk::muted(look);
    for (QLabel *label : { m_message, m_readTitle, m_writtenTitle, m_shareTitle, m_footnote })
        ActivityInk::paint(label, muted);
}

void ActivityAppsCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace sorvik

#include "moc_ActivityAppsCard.cpp"
