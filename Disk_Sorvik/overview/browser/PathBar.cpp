/*
 * Builds the path row anew each time setCrumbs is called: the old widgets are retired, crumbLabel
 * makes a button or the plain current label for each crumb, and orderForTab then threads the new
 * buttons into the window's Tab order. That last step relies on m_buttons being filled. A click
 * hands the crumb's depth to m_go, and the bar itself changes only when setCrumbs is called again.
 */
#include "Disk_Sorvik/overview/browser/PathBar.h"

#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ButtonText.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/PathText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace sorvik {
namespace {

constexpr int kIconSide = 16;

} // namespace

PathBar::PathBar(std::function<void(int)> go, std::function<void()> backToCategories, QWidget *parent)
    : QWidget(parent)
    , m_go(std::move(go))
    , m_row(new QHBoxLayout)
{
    setObjectName(QStringLiteral("overview.folder.path"));
    setAccessibleName(tr("Path"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    // The crumbs have a layout of their own, so setCrumbs can empty it without touching the
    // stretch and the Categories button beside it.
    bar->addLayout(m_row);
    bar->addStretch(1);
    bar->addSpacing(4);
    // With an empty function m_categories stays null, which orderForTab checks for.
    if (backToCategories) {
        m_categories = new BorderedButton(tr("Categories"), this);
        m_categories->setObjectName(QStringLiteral("overview.folder.categories"));
        connect(m_categories, &QPushButton::clicked, this, [back = std::move(backToCategories)] { back(); });
        bar->addWidget(m_categories);
    }
}

QWidget *PathBar::crumbLabel(const Crumb &crumb, bool current)
{
    const QIcon icon = fileIcon(qtText(crumb.path), false);
    // A folder's name drawn on one line, with what would hide or move text written out.
    const QString title = qtText(PathText::shown(crumb.title));
    if (!current) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("overview.folder.crumb"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setIcon(icon);
        button->setIconSize(QSize(kIconSide, kIconSide));
        button->setText(buttonText(title));
        button->setAccessibleName(title);
        button->setFont(Typography::font(TextStyle::body));
        PointerCursor::apply(button);
        // The depth is copied because the crumb belongs to m_crumbs, which setCrumbs may replace
        // while this click is still being handled.
        connect(button, &QToolButton::clicked, this, [this, depth = crumb.depth] { m_go(depth); });
        m_buttons.append(button);
        return button;
    }
    auto *label = new QWidget(this);
    label->setObjectName(QStringLiteral("overview.folder.current"));
    label->setAccessibleName(title);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *image = new QLabel(label);
    image->setPixmap(icon.pixmap(kIconSide, kIconSide));
    row->addWidget(image);
    QLabel *name = OverviewText::make(title, TextStyle::body, OverviewText::Tone::primary, label);
    name->setFont(OverviewText::semibold(TextStyle::body));
    row->addWidget(name);
    return label;
}

void PathBar::setCrumbs(std::vector<Crumb> crumbs)
{
    m_crumbs = std::move(crumbs);
    // takeAt hands over the layout item but leaves its widget a child of the bar, so both are
    // disposed of here. The widget is hidden at once because deleteLater waits for the event loop,
    // and until then it would show beside the new crumbs.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // A crumb may be the sender of the click that led here.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // These point at widgets now due for deletion, so they are reset before the new ones are made.
    m_buttons.clear();
    m_current = nullptr;
    m_chevrons = 0;
    for (const Crumb &crumb : m_crumbs) {
        // Depth tells the crumbs apart, so each needs its own. Depths 0, 1 and 2 give buttons for
        // 0 and 1, chevrons before 1 and 2, and 2 as the current folder. An empty list skips the
        // loop, and m_current stays null.
        if (crumb.depth != m_crumbs.front().depth) {
            auto *chevron = new QLabel(this);
            chevron->setPixmap(
                Icons::tintedIcon("chevron.right", Theme::muted.resolve(this), QSize(10, 10)).pixmap(10, 10));
            m_row->addWidget(chevron);
            ++m_chevrons;
        }
        const bool current = crumb.depth == m_crumbs.back().depth;
        QWidget *label = crumbLabel(crumb, current);
        if (current)
            m_current = label;
        m_row->addWidget(label);
    }
    orderForTab();
}

void PathBar::orderForTab()
{
    // Qt adds a control made later at the end of its window's Tab order, after the list below the bar and
    // whatever follows it: the crumbs go after the last control that comes before the bar.
    QWidget *previous = previousInFocusChain();
    // Walks backwards to the nearest control that takes Tab and is not inside the bar. Skipping
    // the bar's own children also passes over retired crumbs that are not deleted yet. The focus
    // chain is a ring, so reaching the bar again or a window ends the search.
    while (previous != this && !previous->isWindow() &&
           (!(previous->focusPolicy() & Qt::TabFocus) || isAncestorOf(previous)))
        previous = previous->previousInFocusChain();
    // No control comes before the bar, so there is nothing to attach the crumbs to and the order
    // stays as it is.
    if (previous == this || previous->isWindow())
        return;
    QList<QWidget *> controls(m_buttons.begin(), m_buttons.end());
    if (m_categories)
        controls.append(m_categories);
    // Each control is placed right after the one before it: from P with crumbs A and B and
    // Categories C, the order becomes P, A, B, C.
    for (QWidget *control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace sorvik

#include "moc_PathBar.cpp"
