/*
 * Builds the whole card once from the state it is given and then leaves it alone: a click goes to
 * the owner through m_actions and changes nothing in m_state. The constructor settles the palette
 * first, since the parts built after it take their colours from there, then stacks header, tabs,
 * page, rule and footer in one column and measures them last. PageScroll feeds that measurement by
 * reporting the page's full height, which fitHeight caps at the state's limit. paintEvent draws
 * just the card behind the child widgets.
 */
#include "SorvikWidgetViews/pages/MenuBarPanel.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/pages/MenuBarActivityPage.h"
#include "SorvikWidgetViews/pages/MenuBarCleanPage.h"
#include "SorvikWidgetViews/pages/MenuBarHistoryPage.h"
#include "SorvikWidgetViews/pages/MenuBarOverviewPage.h"
#include "SorvikWidgetViews/panel/MenuBarTabBar.h"
#include "SorvikWidgetViews/panel/PanelButton.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelProminentButton.h"
#include "SorvikWidgetViews/panel/PanelRule.h"
#include "shared/files/WidgetFormat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

constexpr qreal kCorner = 14;

// The tab's index in allCases, the order in which tabBar lists its titles. A tab missing from that
// list gives 0, so the first one is marked.
int tabPosition(MenuBarTab tab)
{
    const auto &all = menubartab::allCases;
    const auto found = std::find(all.begin(), all.end(), tab);
    return found == all.end() ? 0 : int(found - all.begin());
}

// A forced scheme wins; otherwise the parent's look counts, and the application's palette only
// when there is no parent. This runs in the initialiser list, before the panel has set a palette
// of its own, so it asks the parent and not the panel.
Look resolve(std::optional<Look> scheme, const QWidget *parent)
{
    if (scheme)
        return *scheme;
    return parent ? lookOf(parent) : lookOf(QApplication::palette());
}

// The page's scroll area asks for the whole page's height, so the panel can grow with it.
class PageScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // QScrollArea's own hint is bounded by a size based on the font, which would make a long page
    // scroll even with room to spare. A page whose layout trades width for height is measured at
    // kWidth, because wrapped text can need more lines there than its plain hint assumes; other
    // pages give their ordinary hint.
    QSize sizeHint() const override
    {
        QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        QLayout *pageLayout = content->layout();
        const int height = pageLayout && pageLayout->hasHeightForWidth()
            ? pageLayout->totalHeightForWidth(MenuBarPanel::kWidth)
            : content->sizeHint().height();
        return { MenuBarPanel::kWidth, height };
    }
};

} // namespace

MenuBarPanel::MenuBarPanel(MenuBarPanelState state, MenuBarActions actions, std::optional<Look> scheme, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
    , m_actions(std::move(actions))
    , m_palette(resolve(scheme, parent))
{
    // System controls inside (scroll bar, menu) take the panel's look, whatever the application's is.
    setPalette(Theme::palette(m_palette.look));
    // paintEvent fills a rounded shape, so the corners outside it must stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(tabBar());
    m_scroll = new PageScroll(this);
    m_scroll->setObjectName(QStringLiteral("panel.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The page is created without a parent; setWidget below makes the scroll area its owner.
    m_page = makePage();
    m_page->setAutoFillBackground(false);
    m_scroll->setWidget(m_page);
    column->addWidget(m_scroll, 1);
    column->addWidget(new PanelRule(m_palette, this));
    column->addWidget(footer());
    // Has to come last, because the height is summed from the rows added above.
    fitHeight();
}

QString MenuBarPanel::title(const MenuBarPanelState &state)
{
    // The live capacity comes first, so the disk has its name even before a first scan; the scan's
    // name serves when there are no live figures.
    if (state.capacity)
        return QString::fromStdString(state.capacity->name);
    if (!state.summary)
        return tr("Computer");
    return QString::fromStdString(state.summary->volumeName);
}

QString MenuBarPanel::subtitle(const MenuBarPanelState &state)
{
    // Tested first, so a running update replaces the age of an existing summary.
    if (state.updating)
        return tr("Updating…");
    if (!state.summary)
        return tr("Not scanned yet");
    return QString::fromStdString(WidgetFormat::scanned(state.summary->scannedAt, state.now));
}

QWidget *MenuBarPanel::header()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 10);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel =
        new PanelLabel(title(m_state), Typography::font(13, QFont::DemiBold), m_palette.primaryText(), box);
    titleLabel->setObjectName(QStringLiteral("panel.title"));
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new PanelLabel(subtitle(m_state), Typography::font(11), m_palette.secondaryText(), box);
    subtitleLabel->setObjectName(QStringLiteral("panel.subtitle"));
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    row->addSpacing(2);

    m_gear = new PanelButton("gearshape", tr("More"), m_palette, box);
    m_gear->setObjectName(QStringLiteral("panel.gear"));
    m_gear->setToolTip(tr("More"));
    // The gear owns the menu, so both go with the panel. The palette copied below is the panel's,
    // which the constructor therefore sets before it calls header().
    m_menu = new QMenu(m_gear);
    m_menu->setObjectName(QStringLiteral("panel.menu"));
    m_menu->setPalette(palette()); // a popup is a window of its own and would take the application's look
    m_menu->setFont(Typography::font(13));
    QAction *settings = m_menu->addAction(tr("Settings…"));
    settings->setObjectName(QStringLiteral("panel.menu.settings"));
    // The callback is read from m_actions at the moment of the click. An empty std::function would
    // throw there; the struct's defaults are not empty, so an owner may leave out what it does not
    // handle.
    connect(settings, &QAction::triggered, this, [this] { m_actions.settings(); });
    m_menu->addSeparator();
    QAction *hide = m_menu->addAction(tr("Hide from Tray"));
    hide->setObjectName(QStringLiteral("panel.menu.hide"));
    connect(hide, &QAction::triggered, this, [this] { m_actions.hide(); });
    // The menu's size hint is used because its real width is not settled until it has been shown.
    // With a gear 26 px wide and a menu hint of 160, x is 26 - 160 = -134, which puts both right
    // edges in line.
    connect(m_gear, &QAbstractButton::clicked, this, [this] {
        // Right-aligned under the gear, so it opens over the panel rather than beside it.
        const QPoint corner(m_gear->width() - m_menu->sizeHint().width(), m_gear->height() + 2);
        m_menu->popup(m_gear->mapToGlobal(corner));
    });
    row->addWidget(m_gear, 0, Qt::AlignVCenter);
    return box;
}

// Titles and positions both follow allCases, so a click on position 2 reaches the owner as
// allCases[2]. The page does not switch here; that takes a new panel whose state holds the new
// tab.
QWidget *MenuBarPanel::tabBar()
{
    QStringList titles;
    for (const MenuBarTab tab : menubartab::allCases)
        titles << qtText(menubartab::title(tab));
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    auto *bar = new MenuBarTabBar(titles, tabPosition(m_state.tab), m_palette, [this](int position) {
        m_actions.select(menubartab::allCases[std::size_t(position)]);
    });
    bar->setObjectName(QStringLiteral("panel.tabs"));
    row->addWidget(bar);
    return box;
}

QWidget *MenuBarPanel::makePage()
{
    switch (m_state.tab) {
    case MenuBarTab::activity:
        return new MenuBarActivityPage(m_state, m_palette, m_actions.pickRange);
    case MenuBarTab::history:
        return new MenuBarHistoryPage(m_state, m_palette);
    case MenuBarTab::clean:
        return new MenuBarCleanPage(m_state, m_palette, m_actions);
    case MenuBarTab::overview:
        // Leaves the switch for the return below it, which also catches a value outside the
        // enumerators, so the scroll area gets a page in every case.
        break;
    }
    return new MenuBarOverviewPage(m_state, m_palette, m_actions.eject);
}

QWidget *MenuBarPanel::footer()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    const bool overview = m_state.tab == MenuBarTab::overview;
    // The summary is tested before it is read. Without a scan, or with a safe count of zero, the
    // button is left out rather than offering to clean nothing.
    if (overview && m_state.summary && m_state.summary->safeCount != 0) {
        const QString size = QString::fromStdString(WidgetFormat::compactBytes(m_state.summary->safeBytes));
        auto *clean = new PanelProminentButton(tr("Clean %1…").arg(size), m_palette.blue, 24, box);
        clean->setObjectName(QStringLiteral("panel.footer.clean"));
        // The footer cleans every safe category, whatever the Clean page has unticked.
        connect(clean, &QAbstractButton::clicked, this, [this] { m_actions.clean({}); });
        row->addWidget(clean);
    }
    if (m_state.tab == MenuBarTab::activity) {
        auto *monitor = new PanelButton(tr("System Monitor"), m_palette, box);
        monitor->setObjectName(QStringLiteral("panel.footer.systemMonitor"));
        connect(monitor, &QAbstractButton::clicked, this, [this] { m_actions.activityMonitor(); });
        row->addWidget(monitor);
    }
    auto *open = new PanelButton(tr("Open Disk Sorvik"), m_palette, box);
    open->setObjectName(QStringLiteral("panel.footer.open"));
    connect(open, &QAbstractButton::clicked, this, [this] { m_actions.open(); });
    row->addWidget(open);
    row->addStretch(1);
    return box;
}

// The panel is as tall as its page asks, up to the state's limit; beyond it the page scrolls while
// the header, the tabs and the foot stay in place.
void MenuBarPanel::fitHeight()
{
    // Applies pending layout changes before the hint is read. With a limit of 640, rows adding up
    // to 812 give a panel of 640 and rows adding up to 480 give 480; a fractional limit is cut to
    // whole pixels.
    layout()->activate();
    const int whole = layout()->sizeHint().height();
    setFixedHeight(std::min(static_cast<int>(m_state.maxHeight), whole));
}

void MenuBarPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inwards, so the 1 px outline centred on this path stays inside the widget
    // instead of losing its outer half.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    painter.fillPath(card, m_palette.canvas);
    painter.setPen(QPen(m_palette.canvasLine, 1));
    painter.drawPath(card);
}

} // namespace sorvik

#include "moc_MenuBarPanel.cpp"
