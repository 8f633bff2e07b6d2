#include "SorvikUI/controls/PullDownButton.h"

#include "SorvikUI/accessibility/AccessibleFactory.h"
#include "SorvikUI/controls/PointerCursor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace sorvik {
namespace {

constexpr qreal kChevronWidth = 6;
constexpr qreal kChevronHeight = 3.5;
constexpr int kChevronGap = 3;
constexpr int kTrailing = 7;

// A screen reader opens the menu as a press does. Qt's own interface for tool buttons opens nothing
// for a menu that pops up on press, and it would open it inside the reader's call, which waits until
// the menu closes: the menu opens once the call has returned. The menu is the button's last child, as a
// menu bar's menus are its items' children: Qt leaves popup windows out of the window list, so this is
// where assistive technologies find the open menu and its items.
class PullDownAccessible : public QAccessibleWidget
{
public:
    explicit PullDownAccessible(PullDownButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    { }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = button()->text().remove(QLatin1Char('&'));
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = button()->menu() && button()->menu()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled() || !button()->menu())
            return QAccessibleWidget::actionNames();
        return QStringList { showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (widget()->isEnabled() && button()->menu())
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int childCount() const override { return QAccessibleWidget::childCount() + (menu() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return menu();
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child == menu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    PullDownButton *button() const { return static_cast<PullDownButton *>(widget()); }

    QAccessibleInterface *menu() const
    {
        QMenu *menu = button()->menu();
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
};

} // namespace

PullDownButton::PullDownButton(QWidget *parent)
    : QToolButton(parent)
{
    installAccessibleInterface<PullDownButton, PullDownAccessible>();
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PointerCursor::apply(this);
}

QSize PullDownButton::sizeHint() const
{
    // As QToolButton measures a title beside its icon, without the room it keeps for the corner arrow.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    const QFontMetrics metrics = fontMetrics();
    const QSize title = metrics.size(Qt::TextShowMnemonic, text());
    const int width = option.iconSize.width() + 4 + title.width();
    const int height = std::max(option.iconSize.height(), title.height());
    const QSize button = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(width, height), this);
    return { button.width() + kChevronGap + int(kChevronWidth) + kTrailing, button.height() };
}

void PullDownButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    // setMenu() adds the menu's own action. A click closes the menu before its item runs; an item's action
    // triggered by a screen reader runs with the menu still open, and the button waits in the menu's loop.
    if (event->type() != QEvent::ActionAdded)
        return;
    if (QMenu *menu = event->action()->menu<QMenu *>())
        connect(menu, &QMenu::triggered, menu, &QMenu::hide, Qt::UniqueConnection);
}

void PullDownButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The frame over the whole button, the style's label at its leading end, our chevron after it.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    if (option.icon.isNull()) {
        // The style centres a lone title over the whole button: centre it in the room before the chevron.
        QStyleOptionToolButton frame = option;
        frame.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, frame);
        option.rect.setRight(option.rect.right() - kChevronGap - int(kChevronWidth) - kTrailing);
        painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    } else {
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const qreal right = width() - kTrailing;
    const qreal middle = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(right - kChevronWidth, middle - kChevronHeight / 2);
    chevron.lineTo(right - kChevronWidth / 2, middle + kChevronHeight / 2);
    chevron.lineTo(right, middle - kChevronHeight / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

} // namespace sorvik

#include "moc_PullDownButton.cpp"
