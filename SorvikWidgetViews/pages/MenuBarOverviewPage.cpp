/*
 * Builds the overview page from one state snapshot: a ring with the free space and weekly change
 * beside it, then growth and forecast, then a row per drive. The constructor reads the capacity
 * once and hands it to each section, so their figures agree. Without a capacity the header shows
 * dashes and the drives are left out, though growth can still appear. Control leaves the page only
 * through the eject callback, and notes and running ejects come back in through the state.
 */
#include "SorvikWidgetViews/pages/MenuBarOverviewPage.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/CategoryRow.h"
#include "SorvikWidgetViews/panel/PanelButton.h"
#include "SorvikWidgetViews/panel/PanelHeading.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelRule.h"
#include "SorvikWidgetViews/panel/PanelSymbol.h"
#include "SorvikWidgetViews/panel/RunsLabel.h"
#include "SorvikWidgetViews/ring/WidgetRing.h"
#include "shared/files/WidgetFormat.h"
#include "shared/history/FillForecast.h"
#include "shared/history/HistoryLine.h"
#include "shared/history/WeekGrowth.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik {
namespace {

// In bytes and inclusive: 99,999,999 purgeable bytes go unmentioned, 100,000,000 are shown.
constexpr std::uint64_t kPurgeableShown = 100'000'000;
// The typographic minus, U+2212. The weekly line is compared with this exact character, so a line
// led by an ASCII hyphen would count as unsigned.
const QChar kMinus(0x2212);

// A thin bar: the used share of a drive over its whole.
class UsageBar : public QWidget
{
public:
    // Clamps the share to 0 to 1, so 1.3 becomes 1 and -0.2 becomes 0. NaN also ends up as 0,
    // because its comparison with 0 is false.
    UsageBar(double fraction, QColor fill, QColor track, QWidget *parent)
        : QWidget(parent)
        , m_fraction(fraction >= 0 ? std::min(fraction, 1.0) : 0.0)
        , m_fill(fill)
        , m_track(track)
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("overview.bar"));
    }

    double fraction() const { return m_fraction; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The radius is half of the fixed 4 px height, which makes the ends round. Both fills are
        // plain rectangles and get their shape from this clip.
        shape.addRoundedRect(QRectF(rect()), 2, 2);
        painter.setClipPath(shape);
        // The track covers the full width first and the fill goes over its left part. At 200 px
        // and a share of 0.25 the fill is 50 px wide.
        painter.fillRect(rect(), m_track);
        painter.fillRect(QRectF(0, 0, width() * m_fraction, height()), m_fill);
    }

private:
    double m_fraction;
    QColor m_fill;
    QColor m_track;
};

} // namespace

// What one drive row needs, whether it comes from the shown capacity or from a mounted volume.
// addDrives fills it by position, so reordering the fields means changing both of those lists.
struct MenuBarOverviewPage::Drive
{
    QString name;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::string symbol;
    // When set, this text takes the place of the usage bar.
    std::optional<QString> note;
    // Set only for rows built from state.volumes. A row without it gets no eject button.
    std::optional<MountedVolume> volume;
};

MenuBarOverviewPage::MenuBarOverviewPage(const MenuBarPanelState &state, const WidgetPalette &palette,
                                         std::function<void(const MountedVolume &)> eject, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_eject(std::move(eject))
{
    // Installs the column as the page's layout. addGrowth and addDrives get it back through
    // layout() with an unchecked cast, so it must exist before them and stay a QVBoxLayout.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    const std::optional<VolumeCapacity> capacity = state.shownCapacity();
    column->addSpacing(16);
    column->addWidget(header(state, capacity));
    column->addSpacing(14);
    // Called even without a capacity, since growth comes from the history and the summary. The
    // drives need a capacity for their first row.
    addGrowth(state, capacity);
    if (capacity)
        addDrives(state, *capacity);
    column->addStretch(1);
}

// Counts the leading characters that form the signed amount, unit included, so freeColumn can
// colour just those. "+12 GB this week" gives 6 and "+5% this week" gives 3. A line with no sign,
// or with no space at all, gives 0.
int MenuBarOverviewPage::amountLength(const QString &line)
{
    if (line.isEmpty() || (line.front() != QLatin1Char('+') && line.front() != kMinus))
        return 0;
    const int space = line.indexOf(QLatin1Char(' '));
    if (space < 0)
        return 0;
    // A digit before the first space means that a unit follows, so the amount runs on to the next
    // space. If there is none, as in "+12 GB", the whole line is the amount. Otherwise, as after
    // "%", it ends at the first space.
    if (space > 0 && line.at(space - 1).isDigit()) {
        const int unitEnd = line.indexOf(QLatin1Char(' '), space + 1);
        return unitEnd < 0 ? int(line.size()) : unitEnd;
    }
    return space;
}

QWidget *MenuBarOverviewPage::header(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const bool low = capacity && capacity->isLow();
    const QString used =
        capacity ? qtText(WidgetFormat::usedShare(capacity->usedBytes(), capacity->totalBytes)) : QStringLiteral("—");
    const QString free = capacity ? qtText(WidgetFormat::bytes(capacity->freeBytes)) : QStringLiteral("—");
    const QString name = capacity ? qtText(capacity->name) : tr("Computer");
    std::vector<RingParts::Part> parts;
    // Without a capacity the parts stay empty and the ring is still created, with a dash in its
    // centre, so the header keeps its layout.
    if (capacity) {
        parts = RingParts::make(state.summary, *capacity);
    }
    WidgetRing::Options options;
    options.isLow = low;
    options.diameter = 84;
    options.lineWidth = 10;
    options.centerFont = Typography::font(16);
    // The three values go into one arg() call, which replaces them in a single pass. With chained
    // calls, a drive name containing "%2" would be taken for a placeholder.
    auto *ring = new WidgetRing(parts, m_palette, options, used, tr("%1, %2 used, %3 free").arg(name, used, free), row);
    ring->setObjectName(QStringLiteral("overview.ring"));
    layout->addWidget(ring);
    // The column keeps its own height beside the taller ring, centred, rather than spreading its lines.
    layout->addWidget(freeColumn(state, capacity), 1, Qt::AlignVCenter);
    return row;
}

// Stacks the free space, the total size and the weekly change. The first line is always there, the
// second needs a capacity, and the third needs a line from HistoryLine.
QWidget *MenuBarOverviewPage::freeColumn(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool low = capacity && capacity->isLow();
    // The warning symbol and the free figure share this colour, so both turn orange together when
    // space is low.
    const QColor ink = low ? m_palette.orange : m_palette.primaryText();

    auto *freeRow = new QHBoxLayout;
    freeRow->setSpacing(6);
    if (low) {
        auto *warning = new PanelSymbol("exclamationmark.triangle.fill", 18, ink, box);
        warning->setObjectName(QStringLiteral("overview.warning"));
        warning->setAccessibleName(tr("Low on space"));
        freeRow->addWidget(warning);
    }
    const QString free = capacity ? qtText(WidgetFormat::bytes(capacity->freeBytes)) : QStringLiteral("—");
    QFont big = Typography::font(24, QFont::DemiBold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    auto *freeLine = new PanelLabel(tr("%1 free").arg(free), big, ink, box);
    freeLine->setObjectName(QStringLiteral("overview.free"));
    freeLine->setMinimumScale(0.8);
    freeRow->addWidget(freeLine, 1);
    column->addLayout(freeRow);

    if (capacity) {
        QString size = tr("of %1").arg(qtText(WidgetFormat::bytes(capacity->totalBytes)));
        // The purgeable amount can be unknown, which is treated like a small one: the line then
        // ends after the total.
        const std::optional<std::uint64_t> purgeable = capacity->purgeableBytes();
        if (purgeable && *purgeable >= kPurgeableShown)
            size += tr(" · %1 purgeable").arg(qtText(WidgetFormat::bytes(*purgeable)));
        auto *sizeLine = new PanelLabel(size, Typography::font(12), m_palette.secondaryText(), box);
        sizeLine->setObjectName(QStringLiteral("overview.size"));
        column->addSpacing(2);
        column->addWidget(sizeLine);
    }

    const std::optional<std::uint64_t> usedNow = capacity ? std::optional(capacity->usedBytes()) : std::nullopt;
    // The used figure goes in as an optional, so a missing capacity is passed on as unknown and
    // not as zero.
    const std::optional<std::string> week =
        HistoryLine::text(state.history ? &*state.history : nullptr, ChangePeriod::week, usedNow, false, state.now);
    if (week) {
        const QString line = qtText(*week);
        const int amount = amountLength(line);
        std::vector<RunsLabel::Run> runs;
        // With no amount found, the run below starts at 0 and carries the entire line in the
        // secondary colour.
        if (amount > 0) {
            // amountLength has already checked that the first character is one of the two signs,
            // so whatever is not a minus here is a plus.
            const QColor color = line.front() == kMinus ? m_palette.decrease : m_palette.increase;
            runs.push_back({ line.left(amount), Typography::font(12, QFont::DemiBold), color });
        }
        // The rest keeps its leading space: "+12 GB this week" splits into "+12 GB" and " this
        // week", and the gap between the runs comes from the text itself.
        runs.push_back({ line.mid(amount), Typography::font(12), m_palette.secondaryText() });
        auto *weekLine = new RunsLabel(std::move(runs), box);
        weekLine->setObjectName(QStringLiteral("overview.week"));
        column->addSpacing(8);
        column->addWidget(weekLine);
    }
    return box;
}

// Growth and forecast are independent and share one rule above them. Either can appear without the
// other, and a forecast alone gets no heading.
void MenuBarOverviewPage::addGrowth(const MenuBarPanelState &state, const std::optional<VolumeCapacity> &capacity)
{
    const WeekGrowth growth = WeekGrowth::make(state.history ? &*state.history : nullptr,
                                               state.summary ? &*state.summary : nullptr, state.now);
    const std::optional<std::string> forecast =
        FillForecast::text(state.history ? &*state.history : nullptr, capacity, state.now);
    // Returns before the rule is added, so that an empty section leaves no stray line or spacing.
    if (growth.kind == WeekGrowth::Kind::hidden && !forecast)
        return;
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(new PanelRule(m_palette, this));
    column->addSpacing(12);
    if (growth.kind != WeekGrowth::Kind::hidden) {
        auto *heading = new PanelHeading(tr("Grew this week"), m_palette, this);
        heading->setObjectName(QStringLiteral("overview.growth.heading"));
        column->addWidget(heading);
        column->addSpacing(4);
    }
    if (growth.kind == WeekGrowth::Kind::nothing) {
        auto *none = new PanelLabel(tr("Nothing grew by 100 MB or more this week."), Typography::font(12),
                                    m_palette.secondaryText(), this);
        none->setObjectName(QStringLiteral("overview.growth.none"));
        column->addWidget(none);
    }
    for (const WeekGrowth::Row &grown : growth.rows) {
        auto *row = new CategoryRow(grown.rank ? m_palette.rank(*grown.rank) : m_palette.other, qtText(grown.label),
                                    tr("+%1").arg(qtText(WidgetFormat::bytes(grown.bytes))), m_palette.primaryText(),
                                    m_palette.primaryText(), this);
        row->setObjectName(QStringLiteral("overview.growth.row"));
        column->addWidget(row);
    }
    if (forecast) {
        // The extra gap separates the sentence from the growth lines. Without them, the spacing
        // after the rule is enough.
        if (growth.kind != WeekGrowth::Kind::hidden)
            column->addSpacing(6);
        QLabel *sentence = PanelLabel::wrappedNote(qtText(*forecast), m_palette.secondaryText(), this);
        sentence->setObjectName(QStringLiteral("overview.forecast"));
        column->addWidget(sentence);
    }
    column->addSpacing(6);
}

// Lists the drive of the shown capacity first, then the mounted volumes in the state's order.
void MenuBarOverviewPage::addDrives(const MenuBarPanelState &state, const VolumeCapacity &capacity)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addSpacing(6);
    column->addWidget(new PanelRule(m_palette, this));
    column->addSpacing(12);
    auto *heading = new PanelHeading(tr("Drives"), m_palette, this);
    column->addWidget(heading);
    column->addSpacing(6);
    // Worked out before any row is built, because even the first row must know whether to keep
    // room for an eject button further down.
    const bool anyEjectable =
        std::any_of(state.volumes.begin(), state.volumes.end(), [](const auto &v) { return v.isEjectable; });
    // The two empty values are the note and the volume, so this row shows its bar and has no eject
    // button.
    column->addWidget(driveRow(
        state,
        { qtText(capacity.name), capacity.totalBytes, capacity.freeBytes, "internaldrive", std::nullopt, std::nullopt },
        anyEjectable));
    for (const MountedVolume &volume : state.volumes) {
        // Notes are looked up by volume id. A volume without an entry gets an empty optional,
        // which makes driveRow draw the bar.
        const auto note = state.ejectNotes.find(volume.id);
        column->addWidget(
            driveRow(state,
                     { qtText(volume.name), volume.totalBytes, volume.freeBytes,
                       volume.isInternal ? "internaldrive" : "externaldrive",
                       note == state.ejectNotes.end() ? std::nullopt : std::optional(qtText(note->second)), volume },
                     anyEjectable));
    }
    column->addSpacing(8);
}

// Lays out icon, name over bar or note, free space and the eject column from left to right. The
// middle takes the spare width, and the fixed height keeps rows with a note as tall as rows with a
// bar.
QWidget *MenuBarOverviewPage::driveRow(const MenuBarPanelState &state, const Drive &drive, bool anyEjectable)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("overview.drive"));
    row->setFixedHeight(40);
    const QString free = qtText(WidgetFormat::compactBytes(drive.free));
    row->setAccessibleName(tr("%1, %2 free").arg(drive.name, free));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto *icon = new PanelSymbol(drive.symbol, 18, m_palette.secondaryText(), row);
    icon->setObjectName(QStringLiteral("overview.drive.icon"));
    icon->setFixedWidth(18);
    line->addWidget(icon);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(5);
    middle->addStretch(1); // name and bar stay 5 px apart, centred in the row
    auto *name = new PanelLabel(drive.name, Typography::font(12, QFont::Medium), m_palette.primaryText(), row);
    name->setObjectName(QStringLiteral("overview.drive.name"));
    middle->addWidget(name);
    if (drive.note) {
        auto *note = new PanelLabel(*drive.note, Typography::font(11), m_palette.secondaryText(), row);
        note->setObjectName(QStringLiteral("overview.drive.note"));
        middle->addWidget(note);
    } else {
        // Orange starts below a tenth free. With 40 free of 500 the share is 0.08, so the bar is
        // orange and 0.92 full; with exactly 50 free it stays blue. A total of 0 is tested first,
        // which avoids the division and does not count as low.
        const bool low = drive.total > 0 && double(drive.free) / double(drive.total) < 0.1;
        // The sizes are unsigned, so subtracting a larger free value would wrap to a huge number.
        // Such a drive counts as 0 used.
        const std::uint64_t used = drive.free > drive.total ? 0 : drive.total - drive.free;
        const double fraction = drive.total == 0 ? 0.0 : double(used) / double(drive.total);
        middle->addWidget(new UsageBar(fraction, low ? m_palette.orange : m_palette.blue, m_palette.canvasLine, row));
    }
    middle->addStretch(1);
    line->addLayout(middle, 1);

    auto *freeText = new PanelLabel(tr("%1 free").arg(free), Typography::font(11), m_palette.secondaryText(), row);
    freeText->setObjectName(QStringLiteral("overview.drive.free"));
    freeText->setElideMode(Qt::ElideNone);
    freeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeps the column at least 74 px wide so the rows line up, and wider where the text needs it,
    // as it is not elided.
    freeText->setMinimumWidth(std::max(74, freeText->sizeHint().width()));
    line->addWidget(freeText);

    // An ejectable volume gets the button. Other rows get an equally large blank, but only if some
    // volume is ejectable; otherwise the free text may run to the edge.
    if (drive.volume && drive.volume->isEjectable)
        line->addWidget(ejectButton(state, *drive.volume));
    else if (anyEjectable)
        line->addWidget(ejectPlaceholder(row));
    return row;
}

// While the volume's id is in state.ejecting, the button loses its symbol, is disabled and carries
// a spinner. A click only calls the callback, so the busy look depends on a page built from a
// state that lists the id.
QWidget *MenuBarOverviewPage::ejectButton(const MenuBarPanelState &state, const MountedVolume &volume)
{
    const bool ejecting = state.ejecting.count(volume.id) > 0;
    auto *button = new PanelButton(ejecting ? std::string() : std::string("eject"),
                                   tr("Eject %1").arg(qtText(volume.name)), m_palette, this);
    button->setObjectName(QStringLiteral("overview.eject"));
    button->setEnabled(!ejecting);
    if (ejecting) {
        auto *spinner = new Spinner(14, button);
        spinner->setColor(m_palette.secondaryText());
        spinner->setObjectName(QStringLiteral("overview.eject.spinner"));
        // The spinner is in no layout, so it is centred by hand. The size hint is used because the
        // button has not been laid out yet: a 28 px hint and a 14 px spinner give an offset of 7.
        spinner->move((button->sizeHint().width() - spinner->width()) / 2, (button->sizeHint().height() - 14) / 2);
    }
    // The volume is captured by value because the reference leads to a temporary Drive that ends
    // with the statement in addDrives. The page as context ends the connection when it is
    // destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, volume] { m_eject(volume); });
    return button;
}

// Takes the eject button's room in rows without one, so every row's free-space text lines up.
QWidget *MenuBarOverviewPage::ejectPlaceholder(QWidget *parent)
{
    auto *room = new QWidget(parent);
    room->setObjectName(QStringLiteral("overview.eject.placeholder"));
    // A temporary button with the same symbol is created only to ask for its size and is destroyed
    // at the end of the statement. The blank therefore follows any change to the button's size.
    room->setFixedSize(PanelButton("eject", QString(), m_palette).sizeHint());
    return room;
}

} // namespace sorvik

#include "moc_MenuBarOverviewPage.cpp"
