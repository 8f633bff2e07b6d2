/*
 * Builds the widget's tree of labels, ring, graphs and links once, in the constructor, from a
 * single entry. The capacity to show is settled first, because the text figures, the ring and the
 * low-space warning all read it; then the builder for the chosen size runs. Medium and large share
 * the top row and footer, and the top row hands back its inner column so that the caller can
 * append to it. Pieces start as children of this widget and move to a box when they are added to
 * its layout. Clicks on links travel from the link controls to linkActivated.
 */
#include "SorvikWidgetViews/widget/WidgetContent.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/graphs/ActivityGraph.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "SorvikWidgetViews/panel/PanelSymbol.h"
#include "SorvikWidgetViews/ring/WidgetRing.h"
#include "SorvikWidgetViews/widget/WidgetLink.h"
#include "shared/core/SaturatingSum.h"
#include "shared/files/RingParts.h"
#include "shared/files/WidgetFormat.h"
#include "shared/history/HistoryLine.h"
#include "shared/links/DeepLink.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

namespace sorvik {
namespace {

const QString kDash = QStringLiteral("—");

QString bytesText(std::uint64_t bytes)
{
    return qtText(WidgetFormat::bytes(bytes));
}

QString linkUrl(DeepLink link)
{
    return qtText(deeplink::url(link));
}

// QFont::Normal means "keep the weight the style already has", so this helper cannot turn a
// heavier style back to normal.
QFont styleFont(TextStyle style, QFont::Weight weight)
{
    QFont f = Typography::font(style);
    if (weight != QFont::Normal)
        f.setWeight(weight);
    return f;
}

// The returned widget owns the layout written to the out parameter, so that pointer is good only
// as long as the widget lives. Margins are set to zero because boxes are nested here and the
// style's default margins would add up at each level.
QWidget *box(QWidget *parent, QBoxLayout::Direction direction, int spacing, QBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    *layout = new QBoxLayout(direction, widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

// A space that takes what is left, but never less than the given minimum.
void addFlexibleSpace(QBoxLayout *layout, int minimum)
{
    const bool across = layout->direction() == QBoxLayout::LeftToRight;
    layout->addSpacerItem(new QSpacerItem(across ? minimum : 0, across ? 0 : minimum,
                                          across ? QSizePolicy::Expanding : QSizePolicy::Minimum,
                                          across ? QSizePolicy::Minimum : QSizePolicy::Expanding));
}

// One line that shows the first of its texts that fits its width, else the last one cut short.
class ChoiceLabel : public PanelLabel
{
public:
    // The list must hold at least one text, ordered from most to least preferred. The base class
    // is initialised before m_choices, so choices.back() is read before the list is moved from.
    ChoiceLabel(QStringList choices, const QFont &font, const QColor &color, QWidget *parent)
        : PanelLabel(choices.back(), font, color, parent)
        , m_choices(std::move(choices))
    {
        // With the width policy Ignored, the layout disregards how wide the current text is.
        // Otherwise each text set on a resize could change the width the layout hands out, and
        // with it the choice itself.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    // Chooses again from the full list at each resize, so a longer text returns once there is
    // room. With texts 180 and 110 wide, a width of 200 shows the first and 150 the second; at 90
    // neither fits and the last one is set anyway.
    void resizeEvent(QResizeEvent *event) override
    {
        PanelLabel::resizeEvent(event);
        const QFontMetricsF metrics(font());
        for (const QString &choice : m_choices) {
            if (metrics.horizontalAdvance(choice) <= contentsRect().width()) {
                setText(choice);
                return;
            }
        }
        setText(m_choices.back());
    }

private:
    QStringList m_choices;
};

} // namespace

WidgetContent::WidgetContent(DiskWidgetEntry entry, WidgetSize size, const WidgetPalette &palette, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_size(size)
    , m_palette(palette)
{
    // This has to come before the builders run, since they read m_shown. The live capacity wins as
    // a whole and is never mixed with figures from the scan; with neither source m_shown stays
    // empty and the figures become dashes.
    if (m_entry.capacity)
        m_shown = m_entry.capacity;
    else if (m_entry.summary)
        m_shown = VolumeCapacity { m_entry.summary->volumeName, m_entry.summary->totalBytes, m_entry.summary->freeBytes,
                                   std::nullopt };

    QBoxLayout *column = nullptr;
    column = new QBoxLayout(QBoxLayout::TopToBottom, this);
    column->setContentsMargins(0, 0, 0, 0);
    switch (m_size) {
    case WidgetSize::small:
        buildSmall(column);
        break;
    case WidgetSize::medium:
        buildMedium(column);
        break;
    case WidgetSize::large:
        buildLarge(column);
        break;
    }
}

std::optional<VolumeCapacity> WidgetContent::shownCapacity() const
{
    return m_shown;
}

// Follows the same order of sources as m_shown, so the name and the figures beside it describe the
// same reading.
QString WidgetContent::volumeName() const
{
    if (m_entry.capacity)
        return qtText(m_entry.capacity->name);
    if (m_entry.summary)
        return qtText(m_entry.summary->volumeName);
    return tr("Computer");
}

QString WidgetContent::freeText() const
{
    return m_shown ? bytesText(m_shown->freeBytes) : kDash;
}

QString WidgetContent::totalText() const
{
    return m_shown ? bytesText(m_shown->totalBytes) : kDash;
}

QString WidgetContent::usedShareText() const
{
    return m_shown ? qtText(WidgetFormat::usedShare(m_shown->usedBytes(), m_shown->totalBytes)) : kDash;
}

// An unknown capacity is not low, so no warning appears next to a dash.
bool WidgetContent::isLow() const
{
    return m_shown && m_shown->isLow();
}

// The three texts go in through one arg call, which replaces the markers in a single pass, so a
// volume name that contains "%2" is left as it is. Without any capacity or scan the untranslated
// result is "Computer, — used, — free".
QString WidgetContent::ringLabel() const
{
    return tr("%1, %2 used, %3 free").arg(volumeName(), usedShareText(), freeText());
}

// Returns nothing when HistoryLine has no text to offer. History and used space may each be absent
// and are passed on as such, and the time is the entry's date rather than the clock, so repeated
// calls work from the same inputs.
std::optional<QString> WidgetContent::changeLine(bool includeGrower) const
{
    std::optional<std::uint64_t> usedNow;
    if (m_shown)
        usedNow = m_shown->usedBytes();
    const UsageHistory *history = m_entry.history ? &*m_entry.history : nullptr;
    const auto line = HistoryLine::text(history, m_entry.period, usedNow, includeGrower, m_entry.date);
    if (!line)
        return std::nullopt;
    return qtText(*line);
}

// Equal stretches above and below keep the three pieces centred vertically. No link control is
// created at this size.
void WidgetContent::buildSmall(QBoxLayout *column)
{
    column->setSpacing(4);
    column->addStretch(1);
    column->addWidget(heading(), 0, Qt::AlignHCenter);
    column->addWidget(ring(88, 10, TextStyle::title2), 0, Qt::AlignHCenter);
    column->addWidget(freeLine(false), 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void WidgetContent::buildMedium(QBoxLayout *column)
{
    column->setSpacing(0);
    QBoxLayout *details = nullptr;
    column->addWidget(topRow(&details));
    // The activity value is filled only for the graphs case, so it may be dereferenced only there.
    // The hidden case adds nothing and leaves the details column shorter.
    const auto display = m_entry.activityDisplay();
    if (display.kind == DiskWidgetEntry::ActivityDisplay::Case::graphs)
        details->addWidget(activityPair(*display.activity, 22));
    else if (display.kind == DiskWidgetEntry::ActivityDisplay::Case::unavailable)
        details->addWidget(unavailableNotice());
    addFlexibleSpace(column, 8);
    column->addWidget(footer());
}

// The inner box carries the 6 px spacing between sections, while the outer column has none, so the
// gap above the footer comes from the flexible space alone.
void WidgetContent::buildLarge(QBoxLayout *column)
{
    column->setSpacing(0);
    QBoxLayout *sections = nullptr;
    QWidget *upper = box(this, QBoxLayout::TopToBottom, 6, &sections);
    QBoxLayout *details = nullptr;
    sections->addWidget(topRow(&details));
    sections->addWidget(usedSection());
    // A null result means that activity is hidden, and it must not reach the layout.
    if (QWidget *activity = activitySection())
        sections->addWidget(activity);
    column->addWidget(upper);
    addFlexibleSpace(column, 6);
    column->addWidget(footer());
}

// The text column has the only stretch in the row, so it takes the width the ring leaves. The
// caller may go on adding to details after this returns, because that layout belongs to the side
// widget inside the row.
QWidget *WidgetContent::topRow(QBoxLayout **details)
{
    const bool large = m_size == WidgetSize::large;
    QBoxLayout *row = nullptr;
    QWidget *top = box(this, QBoxLayout::LeftToRight, 14, &row);
    row->addWidget(large ? ring(96, 12, TextStyle::title) : ring(88, 10, TextStyle::title2), 0, Qt::AlignVCenter);
    QWidget *side = box(top, QBoxLayout::TopToBottom, large ? 6 : 4, details);
    (*details)->addWidget(heading());
    (*details)->addWidget(freeLine(true));
    if (QWidget *change = changeLineView(large))
        (*details)->addWidget(change);
    row->addWidget(side, 1, Qt::AlignVCenter);
    return top;
}

// Without a capacity the ring gets no parts and its centre text is the dash. The summary is passed
// on even when absent, so the used space can be known while its division is not.
QWidget *WidgetContent::ring(double diameter, double lineWidth, TextStyle centre)
{
    std::vector<RingParts::Part> parts;
    if (m_shown)
        parts = RingParts::make(m_entry.summary, *m_shown);
    WidgetRing::Options options;
    options.isLow = isLow();
    options.diameter = diameter;
    options.lineWidth = lineWidth;
    options.centerFont = Typography::font(centre);
    options.gap = 1.5;
    options.partGap = 4;
    auto *ring = new WidgetRing(parts, m_palette, options, usedShareText(), ringLabel(), this);
    ring->setObjectName(QStringLiteral("widget.ring"));
    return ring;
}

QWidget *WidgetContent::heading()
{
    auto *label = new PanelLabel(volumeName(), Typography::font(TextStyle::headline), m_palette.primaryText(), this);
    label->setObjectName(QStringLiteral("widget.volume"));
    if (m_size == WidgetSize::small)
        label->setAlignment(Qt::AlignHCenter);
    return label;
}

QWidget *WidgetContent::freeLine(bool withTotal)
{
    QBoxLayout *row = nullptr;
    QWidget *line = box(this, QBoxLayout::LeftToRight, 4, &row);
    line->setObjectName(QStringLiteral("widget.freeLine"));
    const QFont callout = Typography::font(TextStyle::callout);
    // The symbol is sized by the ascent of the text font so that it matches the line beside it. It
    // has no text of its own, hence the accessible name.
    if (isLow()) {
        auto *warning =
            new PanelSymbol("exclamationmark.triangle.fill", QFontMetrics(callout).ascent(), m_palette.orange, line);
        warning->setObjectName(QStringLiteral("widget.warning"));
        warning->setAccessibleName(tr("Low on space"));
        row->addWidget(warning, 0, Qt::AlignVCenter);
    }
    const QString text = withTotal ? tr("%1 free of %2").arg(freeText(), totalText()) : tr("%1 free").arg(freeText());
    auto *label = new PanelLabel(text, callout, m_palette.secondaryText(), line);
    label->setObjectName(QStringLiteral("widget.free"));
    row->addWidget(label, withTotal ? 1 : 0, Qt::AlignVCenter);
    return line;
}

// The short line decides whether there is a label at all; null tells the caller to add nothing.
// The longer line goes to the front because ChoiceLabel takes the first text that fits, and it is
// left out when it equals the short one.
QWidget *WidgetContent::changeLineView(bool offerLong)
{
    const auto shortLine = changeLine(false);
    if (!shortLine)
        return nullptr;
    QStringList choices { *shortLine };
    if (offerLong) {
        if (const auto longLine = changeLine(true); longLine && *longLine != *shortLine)
            choices.prepend(*longLine);
    }
    auto *label = new ChoiceLabel(choices, Typography::font(TextStyle::callout), m_palette.secondaryText(), this);
    label->setObjectName(QStringLiteral("widget.change"));
    // The label shows one text at a time; this property keeps the whole list readable from
    // outside.
    label->setProperty("choices", choices);
    return label;
}

// The read flag picks the total, the series, the graph kind and the colour, and these must stay in
// step. The same total goes to the header text and to the graph.
QWidget *WidgetContent::activityColumn(const DiskActivity &activity, bool read, int graphHeight)
{
    QBoxLayout *stack = nullptr;
    QWidget *column = box(this, QBoxLayout::TopToBottom, 2, &stack);
    column->setObjectName(read ? QStringLiteral("widget.read") : QStringLiteral("widget.write"));
    const std::uint64_t total = read ? activity.readTotal() : activity.writtenTotal();
    const QFont callout = Typography::font(TextStyle::callout);

    QBoxLayout *labels = nullptr;
    QWidget *header = box(column, QBoxLayout::LeftToRight, 0, &labels);
    labels->addWidget(new PanelLabel(read ? tr("Read") : tr("Write"), callout, m_palette.secondaryText(), header));
    addFlexibleSpace(labels, 4);
    auto *amount = new PanelLabel(bytesText(total), callout, m_palette.primaryText(), header);
    amount->setObjectName(QStringLiteral("widget.activityTotal"));
    labels->addWidget(amount);
    stack->addWidget(header);

    auto *graph = new ActivityGraph(read ? activity.read : activity.written, total,
                                    read ? ActivityGraph::Kind::read : ActivityGraph::Kind::write,
                                    read ? m_palette.blue : m_palette.orange, false, graphHeight, column);
    stack->addWidget(graph);
    return column;
}

QWidget *WidgetContent::activityPair(const DiskActivity &activity, int graphHeight)
{
    QBoxLayout *row = nullptr;
    QWidget *pair = box(this, QBoxLayout::LeftToRight, 12, &row);
    pair->setObjectName(QStringLiteral("widget.activity"));
    // Equal stretch factors aim at columns of the same width, whatever the lengths of their
    // totals.
    row->addWidget(activityColumn(activity, true, graphHeight), 1, Qt::AlignVCenter);
    row->addWidget(activityColumn(activity, false, graphHeight), 1, Qt::AlignVCenter);
    return pair;
}

QWidget *WidgetContent::unavailableNotice()
{
    auto *notice = new PanelLabel(tr("Disk activity unavailable"), Typography::font(TextStyle::callout),
                                  m_palette.secondaryText(), this);
    notice->setObjectName(QStringLiteral("widget.unavailable"));
    notice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return notice;
}

QWidget *WidgetContent::footer()
{
    QBoxLayout *row = nullptr;
    QWidget *bar = box(this, QBoxLayout::LeftToRight, 0, &row);
    const QFont capsuleFont = styleFont(TextStyle::callout, QFont::DemiBold);
    const QColor accent = Theme::accent.resolve(m_palette.look);
    WidgetLink *main = nullptr;
    // The count decides, not the bytes: a summary with safeCount 3 and safeBytes 0 still offers
    // cleaning. With no summary, or a count of 0, the button starts a scan instead. Both variants
    // get the same object name below, so the main action is found under one name.
    if (m_entry.summary && m_entry.summary->safeCount > 0) {
        main = new WidgetLink(WidgetLink::Style::capsule, linkUrl(DeepLink::clean),
                              tr("Clean %1").arg(bytesText(m_entry.summary->safeBytes)), {}, capsuleFont, Qt::white,
                              accent, bar);
    } else {
        main = new WidgetLink(WidgetLink::Style::capsule, linkUrl(DeepLink::scan), tr("Scan Now"), {}, capsuleFont,
                              Qt::white, accent, bar);
    }
    main->setObjectName(QStringLiteral("widget.mainAction"));
    row->addWidget(link(main), 0, Qt::AlignVCenter);
    addFlexibleSpace(row, 8);
    auto *open =
        new WidgetLink(WidgetLink::Style::text, linkUrl(DeepLink::overview), tr("Open Disk Sorvik"), "arrow.up.forward",
                       Typography::font(TextStyle::callout), m_palette.primaryText(), {}, bar);
    open->setObjectName(QStringLiteral("widget.open"));
    row->addWidget(link(open), 0, Qt::AlignVCenter);
    return bar;
}

QWidget *WidgetContent::usedSection()
{
    QBoxLayout *stack = nullptr;
    QWidget *section = box(this, QBoxLayout::TopToBottom, 2, &stack);
    section->setObjectName(QStringLiteral("widget.usedSpace"));
    const QFont callout = Typography::font(TextStyle::callout);

    QBoxLayout *row = nullptr;
    QWidget *header = box(section, QBoxLayout::LeftToRight, 4, &row);
    row->addWidget(
        new PanelLabel(tr("Used Space"), Typography::font(TextStyle::headline), m_palette.primaryText(), header));
    addFlexibleSpace(row, 4);
    stack->addWidget(header);
    // Without a scan the header keeps only its title, and the message takes the place of the rows.
    // The scan time and the arrow are added to the header's row further down, once a summary is
    // known to exist.
    if (!m_entry.summary) {
        auto *message = new PanelLabel(tr("Scan in Disk Sorvik to see what's using space."), callout,
                                       m_palette.secondaryText(), section);
        message->setObjectName(QStringLiteral("widget.noScan"));
        stack->addWidget(message);
        return section;
    }
    const WidgetSummary &summary = *m_entry.summary;
    // The age is measured against the entry's date, so it fits the moment the other figures were
    // taken.
    auto *scanned = new PanelLabel(qtText(WidgetFormat::scanned(summary.scannedAt, m_entry.date)), callout,
                                   m_palette.secondaryText(), header);
    scanned->setObjectName(QStringLiteral("widget.scanned"));
    row->addWidget(scanned);
    auto *arrow = new WidgetLink(WidgetLink::Style::symbol, linkUrl(DeepLink::scan), {}, "arrow.clockwise",
                                 styleFont(TextStyle::callout, QFont::DemiBold), Theme::accent.resolve(m_palette.look),
                                 {}, header);
    arrow->setObjectName(QStringLiteral("widget.scanArrow"));
    arrow->setAccessibleName(tr("Scan Now"));
    row->addWidget(link(arrow), 0, Qt::AlignVCenter);

    const auto &categories = summary.categories;
    // With 5 GB hidden and categories of 40, 30, 20, 10, 3 and 2 GB, the first four get rows and
    // the rest becomes 5 + 3 + 2 = 10 GB. Nothing is sorted here, so the summary's own order
    // decides which are listed. The saturating sum stops at the largest value instead of wrapping
    // round to a small one.
    std::uint64_t rest = summary.hiddenBytes;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (i >= kListedCategories) {
            rest = saturatingAdd(rest, categories[i].bytes);
            continue;
        }
        stack->addWidget(categoryRow(m_palette.rank(static_cast<std::int64_t>(i)), qtText(categories[i].label),
                                     categories[i].bytes));
    }
    // A rest of zero gets no row. Otherwise the row is renamed, since categoryRow gives each row
    // the same object name.
    if (rest > 0) {
        QWidget *other = categoryRow(m_palette.other, tr("Everything else"), rest);
        other->setObjectName(QStringLiteral("widget.everythingElse"));
        stack->addWidget(other);
    }
    return section;
}

QWidget *WidgetContent::categoryRow(const QColor &dot, const QString &label, std::uint64_t bytes)
{
    QBoxLayout *row = nullptr;
    QWidget *line = box(this, QBoxLayout::LeftToRight, 6, &row);
    line->setObjectName(QStringLiteral("widget.category"));
    const QFont callout = Typography::font(TextStyle::callout);
    row->addWidget(new PanelSwatch(dot, 8, PanelSwatch::Shape::circle, line), 0, Qt::AlignVCenter);
    row->addWidget(new PanelLabel(label, callout, m_palette.primaryText(), line));
    addFlexibleSpace(row, 4);
    auto *amount = new PanelLabel(bytesText(bytes), callout, m_palette.primaryText(), line);
    amount->setObjectName(QStringLiteral("widget.categoryBytes"));
    row->addWidget(amount);
    // The spoken amount is taken from the label itself, so it matches what is drawn.
    line->setAccessibleName(tr("%1, %2").arg(label, amount->text()));
    return line;
}

// Returns null when activity is hidden and the bare notice, without a header, when it is
// unavailable. Only the graphs case builds the full section, with graphs 28 px high against 22 in
// the medium widget.
QWidget *WidgetContent::activitySection()
{
    const auto display = m_entry.activityDisplay();
    if (display.kind == DiskWidgetEntry::ActivityDisplay::Case::hidden)
        return nullptr;
    if (display.kind == DiskWidgetEntry::ActivityDisplay::Case::unavailable)
        return unavailableNotice();
    QBoxLayout *stack = nullptr;
    QWidget *section = box(this, QBoxLayout::TopToBottom, 2, &stack);
    QBoxLayout *row = nullptr;
    QWidget *header = box(section, QBoxLayout::LeftToRight, 0, &row);
    header->setObjectName(QStringLiteral("widget.activityHeader"));
    row->addWidget(
        new PanelLabel(tr("Disk Activity"), Typography::font(TextStyle::headline), m_palette.primaryText(), header));
    addFlexibleSpace(row, 4);
    row->addWidget(
        new PanelLabel(tr("Last hour"), Typography::font(TextStyle::callout), m_palette.secondaryText(), header));
    stack->addWidget(header);
    stack->addWidget(activityPair(*display.activity, 28));
    return section;
}

// Each link control has to pass through here, or opening it would not reach linkActivated. The
// control is returned unchanged so that the call can sit inside addWidget.
WidgetLink *WidgetContent::link(WidgetLink *control)
{
    connect(control, &WidgetLink::opened, this, &WidgetContent::linkActivated);
    return control;
}

} // namespace sorvik

#include "moc_WidgetContent.cpp"
