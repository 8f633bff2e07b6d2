/*
 * Lays out used-space changes, this week's categories and a fill forecast as a single column,
 * built once from the given state. The shared history code works out the figures, and the methods
 * here shorten, colour and place them. Each add method appends to the page's own layout, so the
 * order of the calls in the constructor is the order on screen. The period rows always appear,
 * while the other two sections add nothing, not even their rule, when there is no result.
 */
#include "SorvikWidgetViews/pages/MenuBarHistoryPage.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/CategoryRow.h"
#include "SorvikWidgetViews/panel/PanelHeading.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelRule.h"
#include "shared/files/WidgetFormat.h"
#include "shared/history/FillForecast.h"
#include "shared/history/UsageTimeline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kHistoryRowHeight = 26;
// U+2212 is the typographic minus, a different character from the ASCII hyphen. It is used both to
// write negative changes and to recognise them in shortDetail.
const QChar kMinus(0x2212);

// No change gets the ordinary text colour, as would a value outside the listed cases.
QColor directionColor(ChangeHeadline::Direction direction, const WidgetPalette &palette)
{
    switch (direction) {
    case ChangeHeadline::Direction::grew:
        return palette.increase;
    case ChangeHeadline::Direction::shrank:
        return palette.decrease;
    case ChangeHeadline::Direction::none:
        break;
    }
    return palette.primaryText();
}

// Unchecked cast: valid only because the constructor installs a QVBoxLayout before it calls the
// add methods.
QVBoxLayout *historyColumn(QWidget *page)
{
    return static_cast<QVBoxLayout *>(page->layout());
}

} // namespace

MenuBarHistoryPage::MenuBarHistoryPage(const MenuBarPanelState &state, const WidgetPalette &palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    addPeriods(state);
    addWeekCategories(state);
    addForecast(state);
    column->addStretch(1);
}

// Empty when the state has no capacity to show, so that an unknown figure is not mistaken for 0
// bytes used.
std::optional<std::uint64_t> MenuBarHistoryPage::usedNow(const MenuBarPanelState &state)
{
    const std::optional<VolumeCapacity> capacity = state.shownCapacity();
    return capacity ? std::optional(capacity->usedBytes()) : std::nullopt;
}

// Cuts the text at its first space if it starts with a sign: "+3% of the disk" becomes "+3%".
// "since Monday" is returned whole, and "about 3%" gives an empty string. The "since " match is on
// the literal English text and is case-sensitive.
QString MenuBarHistoryPage::shortDetail(const QString &detail)
{
    if (detail.startsWith(QLatin1String("since ")))
        return detail;
    // An empty text has no space either, so it returns here and front() below is not called on an
    // empty string.
    const int space = detail.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {};
    if (detail.front() == QLatin1Char('+') || detail.front() == kMinus)
        return detail.left(space);
    return {};
}

QString MenuBarHistoryPage::periodName(ChangePeriod period)
{
    switch (period) {
    case ChangePeriod::hour:
        return tr("Last hour");
    case ChangePeriod::day:
        return tr("Last 24 hours");
    case ChangePeriod::week:
        return tr("Last 7 days");
    // Month leaves the switch and takes the final return, which also gives the function a result
    // for any unlisted value.
    case ChangePeriod::month:
        break;
    }
    return tr("Last 30 days");
}

void MenuBarHistoryPage::addPeriods(const MenuBarPanelState &state)
{
    QVBoxLayout *column = historyColumn(this);
    column->addSpacing(16);
    column->addWidget(new PanelHeading(tr("Used space"), m_palette, this));
    column->addSpacing(4);
    // The history is passed as a pointer, null when the state has none. The rows below follow the
    // order of the returned periods.
    const auto periods = UsageTimeline::periods(state.history ? &*state.history : nullptr, usedNow(state), state.now);
    for (const UsageTimeline::Period &period : periods) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("history.period"));
        row->setFixedHeight(kHistoryRowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QString name = periodName(period.period);
        line->addWidget(new PanelLabel(name, Typography::font(12), m_palette.primaryText(), row));
        line->addStretch(1);
        // A period without a headline still gets its row, with a note in place of the figures, so
        // the list keeps its shape.
        if (period.headline) {
            const ChangeHeadline &headline = *period.headline;
            auto *amount = new PanelLabel(qtText(headline.amount), Typography::font(12, QFont::DemiBold),
                                          directionColor(headline.direction, m_palette), row);
            amount->setObjectName(QStringLiteral("history.amount"));
            amount->setElideMode(Qt::ElideNone);
            line->addWidget(amount);
            auto *detail = new PanelLabel(shortDetail(qtText(headline.detail)), Typography::font(11),
                                          m_palette.secondaryText(), row);
            detail->setObjectName(QStringLiteral("history.detail"));
            detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The shared minimum keeps the amounts lined up from row to row. A hint of 50 px is
            // raised to 64, while one of 90 px stays 90 and the text is not cut.
            detail->setMinimumWidth(std::max(64, detail->sizeHint().width()));
            line->addWidget(detail);
            // Assistive tools get the headline's spoken wording instead of the shortened detail on
            // screen.
            row->setAccessibleName(name + QStringLiteral(": ") + qtText(headline.spoken));
        } else {
            auto *missing =
                new PanelLabel(tr("Not enough history yet"), Typography::font(11), m_palette.secondaryText(), row);
            missing->setObjectName(QStringLiteral("history.missing"));
            line->addWidget(missing);
            row->setAccessibleName(name + QStringLiteral(": ") + tr("not enough history yet"));
        }
        column->addWidget(row);
    }
    column->addSpacing(12);
}

void MenuBarHistoryPage::addWeekCategories(const MenuBarPanelState &state)
{
    // An unset result and an empty list differ: unset leaves the section out, while empty shows
    // the heading and the "no category" sentence.
    const auto categories = UsageTimeline::weekCategories(state.history ? &*state.history : nullptr,
                                                          state.summary ? &*state.summary : nullptr, state.now);
    if (!categories)
        return;
    QVBoxLayout *column = historyColumn(this);
    column->addWidget(new PanelRule(m_palette, this));
    column->addSpacing(12);
    column->addWidget(new PanelHeading(tr("This week by category"), m_palette, this));
    column->addSpacing(4);
    if (categories->empty()) {
        auto *none = new PanelLabel(tr("No category changed by 100 MB or more."), Typography::font(12),
                                    m_palette.secondaryText(), this);
        none->setObjectName(QStringLiteral("history.categories.none"));
        none->setFixedHeight(kHistoryRowHeight);
        column->addWidget(none);
    }
    for (const UsageTimeline::Category &category : *categories) {
        const bool grew = category.changeBytes > 0;
        // Turns a negative change into its size without overflow, as the lowest signed value has
        // no positive counterpart in its type. For -5 the steps are -4, then 4, then 5. Adding the
        // 1 after the cast keeps that last step unsigned.
        const std::uint64_t magnitude = category.changeBytes < 0
            ? static_cast<std::uint64_t>(-(category.changeBytes + 1)) + 1
            : static_cast<std::uint64_t>(category.changeBytes);
        const QString change = (grew ? QStringLiteral("+") : QString(kMinus)) + qtText(WidgetFormat::bytes(magnitude));
        // A category without a rank takes the palette's shared "other" colour. Only the change
        // text is coloured by direction.
        auto *row =
            new CategoryRow(category.rank ? m_palette.rank(*category.rank) : m_palette.other, qtText(category.label),
                            change, m_palette.primaryText(), grew ? m_palette.increase : m_palette.decrease, this);
        row->setObjectName(QStringLiteral("history.category"));
        column->addWidget(row);
    }
    column->addSpacing(10);
}

void MenuBarHistoryPage::addForecast(const MenuBarPanelState &state)
{
    // Passes the whole capacity and not just the used bytes. Either the history or the capacity
    // may be absent here.
    const std::optional<std::string> forecast =
        FillForecast::text(state.history ? &*state.history : nullptr, state.shownCapacity(), state.now);
    if (!forecast)
        return;
    QVBoxLayout *column = historyColumn(this);
    column->addWidget(new PanelRule(m_palette, this));
    column->addSpacing(12);
    QLabel *sentence = PanelLabel::wrappedNote(qtText(*forecast), m_palette.secondaryText(), this);
    sentence->setObjectName(QStringLiteral("history.forecast"));
    column->addWidget(sentence);
    column->addSpacing(12);
}

} // namespace sorvik

#include "moc_MenuBarHistoryPage.cpp"
