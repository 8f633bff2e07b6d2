/*
 * Builds the card's widgets once and refills them in redraw(), which runs after the change store's
 * signals, a picked period, a palette change and, for cards made by changeCard(), a layout change.
 * Fresh data is asked for separately: followScan(), followPeriod() and two timers call the change
 * store's refresh methods while the card is shown, and that store's signals lead back to redraw().
 * Hiding the card stops both timers and forgets the last scan followed, so the next show starts
 * over.
 */
#include "Disk_Sorvik/overview/cards/ChangeCard.h"

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "Disk_Sorvik/overview/cards/CardDivider.h"
#include "Disk_Sorvik/overview/cards/CardPicker.h"
#include "Disk_Sorvik/overview/cards/ChangeGraph.h"
#include "SorvikKit/overview/ChangeCategories.h"
#include "SorvikKit/overview/ChangeChartData.h"
#include "SorvikKit/overview/ChangeStore.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/history/HistoryLine.h"
#include "shared/text/Format.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace sorvik {
namespace {

constexpr char kMinus[] = "\u2212";

// A change drawn from the centre line: growth to the right, shrinkage to the left. Decorative; the row
// says the amount in words.
class CenteredBar : public QWidget
{
public:
    CenteredBar(double share, bool grew, QWidget *parent)
        : QWidget(parent)
        , m_share(share)
        , m_grew(grew)
    {
        setObjectName(QStringLiteral("overview.change.bar"));
        setFixedSize(ChangeCard::kBarWidth, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = width() * 0.5;
        const double length = ChangeCard::barLength(m_share, width());
        painter.fillRect(QRectF(half, 0, 1, height()), Theme::inkSecondary.resolve(lookOf(this), 0.3));
        const ThemeColor color = m_grew ? ChartPalette::barGrew : ChartPalette::barShrank;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color.resolve(this));
        // A shrinking bar starts left of the centre by its own length, so both directions meet at
        // the centre line. At share 0.5 and width 160 the bar is 40 long: it covers 80 to 120 when
        // growing and 40 to 80 when shrinking.
        painter.drawRoundedRect(QRectF(m_grew ? half : half - length, 0, length, height()), 2, 2);
    }

private:
    double m_share;
    bool m_grew;
};

// The order must match the titles given to the picker in the constructor, since a position is
// turned into a period by index: position 2 is both "Week" and ChangePeriod::week.
constexpr std::array<ChangePeriod, 4> kPeriods { ChangePeriod::hour, ChangePeriod::day, ChangePeriod::week,
                                                 ChangePeriod::month };

int positionOf(ChangePeriod period)
{
    return int(std::find(kPeriods.begin(), kPeriods.end(), period) - kPeriods.begin());
}

} // namespace

// The stores and the clock are kept by reference, so they must outlive the card. Members are
// initialised in the order the class declares them: m_headline has to exist before m_amount and
// m_detail, which take it as their parent.
ChangeCard::ChangeCard(ChangeStore &change, ScanStore &scan, const Clock &clock, const EditingFlag &editing,
                       Settings settings, ActivityCalendar calendar, QWidget *parent)
    : CardFrame(parent)
    , m_change(change)
    , m_scan(scan)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_calendar(std::move(calendar))
    , m_picker(new CardPicker(
          { tr("Hour"), tr("Day"), tr("Week"), tr("Month") }, tr("Period"), QStringLiteral("overview.change.period"),
          editing,
          [this](int position) {
              // The new period is stored first, since followPeriod() and redraw() both read it
              // back from the settings.
              m_settings.setPeriod(kPeriods[std::size_t(position)]);
              followPeriod();
              redraw();
          },
          this))
    , m_notEnough(OverviewText::make(tr("Not enough history yet"), TextStyle::body, OverviewText::Tone::secondary, this))
    , m_headline(new QWidget(this))
    , m_amount(new QLabel(m_headline))
    , m_detail(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, m_headline))
    , m_graph(new ChangeGraph(this))
    , m_categories(new QWidget(this))
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("overview.change"));
    setAccessibleName(tr("Change"));
    content()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(OverviewText::make(tr("Change"), TextStyle::headline, OverviewText::Tone::primary, this));
    header->addStretch(1);
    header->addSpacing(8);
    header->addWidget(m_picker);
    content()->addLayout(header);
    m_notEnough->setObjectName(QStringLiteral("overview.change.notEnough"));
    content()->addWidget(m_notEnough);

    m_headline->setObjectName(QStringLiteral("overview.change.headline"));
    m_amount->setObjectName(QStringLiteral("overview.change.amount"));
    m_amount->setTextFormat(Qt::PlainText);
    m_amount->setFont(OverviewText::semibold(TextStyle::title));
    m_detail->setObjectName(QStringLiteral("overview.change.detail"));
    auto *headline = new QHBoxLayout(m_headline);
    headline->setContentsMargins(0, 0, 0, 0);
    headline->setSpacing(8);
    headline->addWidget(m_amount, 0, Qt::AlignBaseline);
    headline->addWidget(m_detail, 1, Qt::AlignBaseline);
    content()->addWidget(m_headline);
    content()->addWidget(m_graph);

    m_categories->setObjectName(QStringLiteral("overview.change.categories"));
    auto *section = new QVBoxLayout(m_categories);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(12);
    section->addWidget(new CardDivider(m_categories));
    m_rows->setSpacing(6);
    QLabel *caption = OverviewText::make(tr("By category"), TextStyle::caption, OverviewText::Tone::secondary, m_categories);
    caption->setFont(OverviewText::semibold(TextStyle::caption));
    m_rows->addWidget(caption);
    section->addLayout(m_rows);
    content()->addWidget(m_categories);

    connect(&m_change, &ChangeStore::historyChanged, this, &ChangeCard::redraw);
    connect(&m_change, &ChangeStore::minutesChanged, this, &ChangeCard::redraw);
    // A scan that lands while the card is hidden is skipped here; showEvent() calls followScan()
    // and catches up.
    connect(&m_scan, &ScanStore::reportChanged, this, [this] {
        if (isVisible())
            followScan();
    });
    redraw();
}

QString ChangeCard::amountText(std::int64_t changeBytes)
{
    // Negating the lowest 64-bit value directly would overflow, so 1 is added before the negation
    // and again afterwards as unsigned: -5 becomes -4, then 4, then 5.
    const std::uint64_t magnitude =
        changeBytes < 0 ? std::uint64_t(-(changeBytes + 1)) + 1 : std::uint64_t(changeBytes);
    return qtText((changeBytes >= 1 ? "+" : kMinus) + Format::bytes(magnitude));
}

double ChangeCard::barLength(double share, double width)
{
    // With a width of 160, a share of 0.25 gives 20 and a share above 1 is held at 80. A share of
    // 0.01 would give 0.8 and is raised to 2, so that a tiny change can still be seen.
    return std::max(std::min(share, 1.0) * width * 0.5, 2.0);
}

void ChangeCard::redraw()
{
    const SystemTime now = m_clock.now();
    const ChangePeriod period = m_settings.period();
    m_picker->setSelected(positionOf(period));
    const auto &history = m_change.history();
    const auto baseline = ChangeChartData::baseline(history, m_change.minutes(), period, now);
    // Two things can be lacking: the history itself, or a starting value for the chosen period.
    // Either one leaves just the notice below the title row.
    const bool enough = history && baseline;
    m_notEnough->setVisible(!enough);
    m_headline->setVisible(enough);
    // Both parts start hidden, so the early return and the cases without points or rows need no
    // code of their own.
    m_graph->setVisible(false);
    m_categories->setVisible(false);
    if (!enough)
        return;

    const std::uint64_t usedNow = history->volume.usedBytes;
    const ChangeHeadline line =
        HistoryLine::headline(usedNow, baseline->usedThen, baseline->exact, baseline->sinceUnixMs, period, now);
    m_amount->setText(qtText(line.amount));
    QPalette palette = m_amount->palette();
    const QColor color = line.direction == ChangeHeadline::Direction::grew ? ChartPalette::grew.resolve(this)
        : line.direction == ChangeHeadline::Direction::shrank              ? ChartPalette::shrank.resolve(this)
                                                                           : Theme::ink.resolve(this);
    // The resolved colour is stored in the label's own palette and does not follow the theme by
    // itself, which is one reason changeEvent() calls redraw().
    palette.setColor(QPalette::WindowText, color);
    m_amount->setPalette(palette);
    m_detail->setText(qtText(line.detail));
    m_headline->setAccessibleName(qtText(line.spoken));

    const ChangeChart style = m_settings.style();
    if (style != ChangeChart::number) {
        auto points = ChangeChartData::points(history, m_change.minutes(), period, usedNow, now);
        if (!points.empty()) {
            m_graph->setData(std::move(points), baseline->usedThen, period, style, now, m_calendar);
            m_graph->setVisible(true);
        }
    }
    fillCategories(*history, period, m_settings.fullWidth());
}

void ChangeCard::fillCategories(const UsageHistory &history, ChangePeriod period, bool fullWidth)
{
    // The caption stays at index 0, and index 1 is taken repeatedly because the remaining rows
    // move up. takeAt() just detaches an item, so the row layout, its inner items and their
    // widgets are deleted by hand. Deleting at once also matters to categoryRows() and
    // centredBars(), which search the children by name and would otherwise still find the old
    // rows.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(1);
        if (item->layout()) {
            while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
    const UsageHistory::Change *change = history.change(period);
    const auto rows = ChangeCategories::rows(
        change && change->categories ? *change->categories : std::vector<UsageHistory::CategoryChange>(), fullWidth);
    m_categories->setVisible(!rows.empty());
    // Bars are scaled to the largest change in either direction: with +400 MB and -100 MB the
    // shares are 1 and 0.25, which draws 80 and 20 in a bar 160 wide.
    double largest = 0;
    for (const auto &row : rows)
        largest = std::max(largest, std::abs(double(row.changeBytes)));
    // Avoids dividing by zero when the rows hold nothing but zero changes.
    if (largest == 0)
        largest = 1;
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel *label = OverviewText::make(row.label, TextStyle::body, OverviewText::Tone::primary, m_categories);
        label->setObjectName(QStringLiteral("overview.change.category"));
        line->addWidget(label);
        line->addStretch(1);
        line->addSpacing(8);
        if (fullWidth)
            line->addWidget(
                new CenteredBar(std::abs(double(row.changeBytes)) / largest, row.changeBytes > 0, m_categories));
        auto *amount = new QLabel(amountText(row.changeBytes), m_categories);
        amount->setObjectName(QStringLiteral("overview.change.categoryAmount"));
        amount->setTextFormat(Qt::PlainText);
        amount->setFont(Typography::font(TextStyle::body));
        amount->setMinimumWidth(72);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette palette = amount->palette();
        // The limit is 1 as in amountText(), so zero gets both the minus sign and the shrink
        // colour.
        palette.setColor(QPalette::WindowText,
                         (row.changeBytes < 1 ? ChartPalette::shrank : ChartPalette::grew).resolve(this));
        amount->setPalette(palette);
        amount->setAccessibleName(qtText(row.label) + QStringLiteral(", ") + amount->text());
        line->addWidget(amount);
        m_rows->addLayout(line);
    }
}

QList<QPair<QString, QString>> ChangeCard::categoryRows() const
{
    QList<QPair<QString, QString>> out;
    const auto labels = m_categories->findChildren<QLabel *>(QStringLiteral("overview.change.category"));
    const auto amounts = m_categories->findChildren<QLabel *>(QStringLiteral("overview.change.categoryAmount"));
    for (qsizetype i = 0; i < labels.size() && i < amounts.size(); ++i)
        out.append({ labels[i]->text(), amounts[i]->text() });
    return out;
}

int ChangeCard::centredBars() const
{
    return int(m_categories->findChildren<QWidget *>(QStringLiteral("overview.change.bar")).size());
}

// m_scanId has two levels. The outer one is empty until a scan has been followed since the card
// was shown; the inner one is empty when there is no report or the report has no id. So the first
// call after a show refreshes even without a report, and later calls do so just when the id
// differs.
void ChangeCard::followScan()
{
    const auto &report = m_scan.report();
    const std::optional<std::string> id = report ? report->scanId : std::nullopt;
    if (m_scanId && *m_scanId == id)
        return;
    m_scanId = id;
    m_change.refresh();
}

// Starts or stops the minute samples to match visibility and period. The first refresh is made
// directly, since the timer first fires after a full minute. While the timer runs nothing is done,
// so picking the hour again causes no extra refresh.
void ChangeCard::followPeriod()
{
    if (!isVisible() || m_settings.period() != ChangePeriod::hour) {
        m_minutesTimer.stop();
        return;
    }
    if (m_minutesTimer.isActive())
        return;
    m_change.refreshMinutes(m_clock.now());
    m_minutesTimer.start(std::chrono::milliseconds(kMinutesEvery).count(), this);
}

// Qt marks a widget visible before it delivers the show event, so the isVisible() test in
// followPeriod() already passes here. The isActive() test keeps a repeated show event from
// restarting the five-minute wait.
void ChangeCard::showEvent(QShowEvent *event)
{
    CardFrame::showEvent(event);
    followScan();
    if (!m_historyTimer.isActive())
        m_historyTimer.start(std::chrono::milliseconds(kHistoryEvery).count(), this);
    followPeriod();
}

void ChangeCard::hideEvent(QHideEvent *event)
{
    CardFrame::hideEvent(event);
    m_historyTimer.stop();
    m_minutesTimer.stop();
    // Shown again, the card asks for the history again.
    m_scanId.reset();
}

void ChangeCard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_historyTimer.timerId())
        m_change.refresh();
    else if (event->timerId() == m_minutesTimer.timerId())
        m_change.refreshMinutes(m_clock.now());
    else
        CardFrame::timerEvent(event);
}

void ChangeCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        redraw();
}

// The settings hold a reference to the layout store, so that store must outlive the card. A period
// picked in the card is written to the layout, and period, chart style and width are read from it
// at each redraw.
QWidget *changeCard(CardContext &context)
{
    OverviewLayoutStore &layout = context.stores.layout;
    ChangeCard::Settings settings {
        [&layout] { return layout.layout().period(); },
        [&layout](ChangePeriod period) {
            layout.update([period](const OverviewLayout &current) { return current.setPeriod(period); });
        },
        [&layout] { return layout.layout().chart(); },
        [&layout] { return layout.layout().isFullWidth(OverviewCard::change); },
    };
    auto *card = new ChangeCard(context.stores.change, context.stores.scan, context.stores.clock, context.editing,
                                std::move(settings));
    QObject::connect(&layout, &OverviewLayoutStore::layoutChanged, card, &ChangeCard::redraw);
    return card;
}

} // namespace sorvik

#include "moc_ChangeCard.cpp"
