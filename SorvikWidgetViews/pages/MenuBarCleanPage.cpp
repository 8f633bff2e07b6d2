/*
 * Builds the clean page's widgets in the constructor from one snapshot of the panel state. The
 * summary decides between a hint, a "nothing to clean" heading and a category list with its
 * button, while the three tiles are added in every case. Clicks change no widget here: they call
 * the owner's callbacks, and tick marks, totals and ages stay as they were built. The helpers
 * share the page's own column layout, so the layout has to exist before they run.
 */
#include "SorvikWidgetViews/pages/MenuBarCleanPage.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/PanelButton.h"
#include "SorvikWidgetViews/panel/PanelCheckbox.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelProminentButton.h"
#include "SorvikWidgetViews/panel/PanelRule.h"
#include "SorvikWidgetViews/panel/PanelSymbol.h"
#include "shared/core/SaturatingSum.h"
#include "shared/files/WidgetFormat.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The cast is unchecked, so the page's layout must be the QVBoxLayout that the constructor
// installs. Any other layout type would make later calls undefined.
QVBoxLayout *cleanColumn(QWidget *page)
{
    return static_cast<QVBoxLayout *>(page->layout());
}

} // namespace

MenuBarCleanPage::MenuBarCleanPage(const MenuBarPanelState &state, const WidgetPalette &palette,
                                   const MenuBarActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_actions(actions)
{
    // Giving the layout this page as parent makes it page->layout(). addSummary and addCategories
    // fetch it from there, so this line must stay ahead of them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    addSummary(state);
    column->addSpacing(12);
    column->addWidget(new PanelRule(palette, this));
    column->addSpacing(12);
    column->addWidget(tiles(state));
    column->addSpacing(12);
    column->addStretch(1);
}

// Adds up the categories whose id is not in skipped. With a = 300, b = 200 and c = 50 and skipped
// holding b, the result is 350. An id in skipped that matches no category changes nothing.
std::uint64_t MenuBarCleanPage::tickedBytes(const WidgetSummary &summary, const std::set<std::string> &skipped)
{
    // A missing list and an empty list count the same. There are no check boxes in either case, so
    // the skipped set is ignored and the scan's own total stands.
    if (!summary.cleanCategories || summary.cleanCategories->empty())
        return summary.safeBytes;
    std::uint64_t total = 0;
    for (const auto &category : *summary.cleanCategories) {
        if (!skipped.count(category.id))
            total = saturatingAdd(total, category.bytes);
    }
    return total;
}

// Joins the names in their given order and appends the count of further ones last. The count is
// shown only beside at least one name, because an empty list returns first.
QString MenuBarCleanPage::detailLine(const WidgetSummary::CleanCategory &category)
{
    if (category.names.empty())
        return {};
    QStringList parts;
    for (const auto &name : category.names)
        parts << qtText(name);
    if (category.moreNames > 0)
        parts << tr("%1 more").arg(category.moreNames);
    return parts.join(QStringLiteral(", "));
}

// Ends in one of three ways: the hint when there is no summary, a heading alone when nothing is
// safe to clean, or the heading followed by the categories. Only the last path calls
// addCategories, which relies on the summary being present.
void MenuBarCleanPage::addSummary(const MenuBarPanelState &state)
{
    QVBoxLayout *column = cleanColumn(this);
    column->addSpacing(16);
    if (!state.summary) {
        auto *hint = new PanelLabel(tr("Scan to see what's safe to clean."), Typography::font(12),
                                    m_palette.secondaryText(), this);
        hint->setObjectName(QStringLiteral("clean.hint"));
        column->addWidget(hint);
        return;
    }
    const WidgetSummary &summary = *state.summary;
    // The age is measured against state.now and not a clock read here, so it agrees with the age
    // in the Scan tile.
    const QString from = tr("From the last scan, %1").arg(qtText(WidgetFormat::ago(summary.scannedAt, state.now)));
    // The count decides, not the bytes. Items that add up to 0 bytes still get the list and the
    // button.
    if (summary.safeCount == 0) {
        column->addWidget(headingBlock(tr("Nothing safe to clean"), from));
        column->addSpacing(6);
        return;
    }
    column->addWidget(headingBlock(tr("%1 safe to clean").arg(qtText(WidgetFormat::bytes(summary.safeBytes))), from));
    column->addSpacing(6);
    addCategories(state);
}

// Needs state.summary to be set, since it is dereferenced without a check. Adds one row per
// category, then the button and the footnote.
void MenuBarCleanPage::addCategories(const MenuBarPanelState &state)
{
    QVBoxLayout *column = cleanColumn(this);
    const WidgetSummary &summary = *state.summary;
    // A missing list becomes an empty one. The loop then adds no rows, and the button below still
    // appears with the scan's safe total.
    const std::vector<WidgetSummary::CleanCategory> categories =
        summary.cleanCategories.value_or(std::vector<WidgetSummary::CleanCategory> {});
    bool anyTicked = false;
    for (const auto &category : categories) {
        // The set holds what is unticked, so a category it has not met starts out ticked.
        const bool on = !state.skipped.count(category.id);
        anyTicked = anyTicked || on;
        auto *label = new QWidget;
        auto *line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        names->addStretch(1); // the name and its detail stay together, centred in the taller row
        names->addWidget(
            new PanelLabel(qtText(category.label), Typography::font(12, QFont::Medium), m_palette.primaryText()));
        const QString detail = detailLine(category);
        if (!detail.isEmpty()) {
            auto *detailLabel = new PanelLabel(detail, Typography::font(11), m_palette.secondaryText());
            detailLabel->setObjectName(QStringLiteral("clean.category.detail"));
            names->addWidget(detailLabel);
        }
        names->addStretch(1);
        // The name labels were created without a parent. Adding their layout to this one, which
        // belongs to label, makes label their parent.
        line->addLayout(names, 1);
        line->addSpacing(0);
        const QString size = qtText(WidgetFormat::bytes(category.bytes));
        auto *bytes = new PanelLabel(size, Typography::font(12, QFont::DemiBold), m_palette.primaryText());
        // The size is kept whole. The names column has the stretch, so it is the part that takes
        // up or gives way in width.
        bytes->setElideMode(Qt::ElideNone);
        line->addWidget(bytes);

        auto *row = new PanelCheckbox(on, label, m_palette, this);
        row->setObjectName(QStringLiteral("clean.category"));
        row->setMinimumHeight(40);
        row->setAccessibleName(qtText(category.label) + QStringLiteral(", ") + size);
        // The callback and the id are captured by value, because the category lives in a local
        // copy of the list that is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [toggle = m_actions.toggle, id = category.id] { toggle(id); });
        column->addWidget(row);
    }
    column->addSpacing(10);
    const QString ticked = qtText(WidgetFormat::bytes(tickedBytes(summary, state.skipped)));
    auto *clean = new PanelProminentButton(tr("Review and Clean %1…").arg(ticked), m_palette.blue, 28, this);
    clean->setObjectName(QStringLiteral("clean.button"));
    clean->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a list there is nothing to untick, so the button stays usable. With a list at least
    // one tick is needed: two categories, both skipped, disable it.
    clean->setEnabled(categories.empty() || anyTicked);
    // Hands over the same skipped set that the caption's total was worked out from, copied when
    // the page was built.
    connect(clean, &QAbstractButton::clicked, this,
            [clean = m_actions.clean, skipped = state.skipped] { clean(skipped); });
    column->addWidget(clean);
    column->addSpacing(6);
    auto *footnote = new PanelLabel(tr("Disk Sorvik lists every item before deleting."), Typography::font(11),
                                    m_palette.secondaryText(), this);
    footnote->setObjectName(QStringLiteral("clean.footnote"));
    footnote->setAlignment(Qt::AlignCenter);
    column->addWidget(footnote);
}

QWidget *MenuBarCleanPage::headingBlock(const QString &title, const QString &subtitle)
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QFont big = Typography::font(24, QFont::DemiBold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    auto *titleLabel = new PanelLabel(title, big, m_palette.primaryText(), block);
    titleLabel->setObjectName(QStringLiteral("clean.title"));
    titleLabel->setMinimumScale(0.8);
    column->addWidget(titleLabel);
    auto *subtitleLabel = new PanelLabel(subtitle, Typography::font(12), m_palette.secondaryText(), block);
    subtitleLabel->setObjectName(QStringLiteral("clean.subtitle"));
    column->addWidget(subtitleLabel);
    return block;
}

QWidget *MenuBarCleanPage::tiles(const MenuBarPanelState &state)
{
    // Points into the caller's state, so it is good only during this call. It is null both without
    // a summary and when the summary has no trash entry.
    const WidgetSummary::Trash *trash = state.summary && state.summary->trash ? &*state.summary->trash : nullptr;
    QString trashDetail = QStringLiteral("—");
    if (trash)
        trashDetail = trash->count == 0 ? tr("Already empty") : qtText(WidgetFormat::bytes(trash->bytes));
    // A running update takes precedence over the age of the last scan, and "Not yet" remains only
    // when there is neither.
    QString scanDetail = tr("Not yet");
    if (state.updating)
        scanDetail = tr("Updating…");
    else if (state.summary)
        scanDetail = qtText(WidgetFormat::ago(state.summary->scannedAt, state.now));

    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The button is disabled only when the Trash is known to hold zero items. With no trash
    // information the detail is a dash and the button stays enabled.
    line->addWidget(tile("trash", tr("Trash"), trashDetail, tr("Empty…"), !(trash && trash->count == 0),
                         m_actions.trash, QStringLiteral("clean.trash")),
                    1, Qt::AlignTop);
    line->addWidget(tile("wrench.and.screwdriver", tr("Optimize"), tr("Quick fixes"), tr("Run…"), true,
                         m_actions.optimize, QStringLiteral("clean.optimize")),
                    1, Qt::AlignTop);
    line->addWidget(tile("arrow.clockwise", tr("Scan"), scanDetail, tr("Scan Now"), true, m_actions.scan,
                         QStringLiteral("clean.scan")),
                    1, Qt::AlignTop);
    return row;
}

// Builds one tile: symbol and title, detail, button. The object names derive from name, so
// "clean.trash" also yields "clean.trash.detail" and "clean.trash.button".
QWidget *MenuBarCleanPage::tile(const std::string &symbol, const QString &title, const QString &detail,
                                const QString &button, bool enabled, std::function<void()> action, const QString &name)
{
    auto *box = new QWidget(this);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *info = new QWidget(box);
    info->setAccessibleName(title + QStringLiteral(", ") + detail);
    auto *lines = new QVBoxLayout(info);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleRow->addWidget(new PanelSymbol(symbol, 12, m_palette.secondaryText(), info));
    titleRow->addWidget(new PanelLabel(title, Typography::font(12, QFont::Medium), m_palette.primaryText(), info), 1);
    lines->addLayout(titleRow);
    auto *detailLabel = new PanelLabel(detail, Typography::font(11), m_palette.secondaryText(), info);
    detailLabel->setObjectName(name + QStringLiteral(".detail"));
    lines->addWidget(detailLabel);
    column->addWidget(info);

    auto *press = new PanelButton(button, m_palette, box);
    press->setObjectName(name + QStringLiteral(".button"));
    press->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    press->setEnabled(enabled);
    // The connection keeps its own copy of the action, so it outlives this call. The action must
    // hold a target, since calling an empty std::function throws.
    connect(press, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    column->addWidget(press);
    return box;
}

} // namespace sorvik

#include "moc_MenuBarCleanPage.cpp"
