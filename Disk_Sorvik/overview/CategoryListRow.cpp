/*
 * Draws one row with a swatch, an elided name, a size and a share, and ties it to other views
 * through the shared HoveredSegment. Pointer enter and leave only write the segment's id there;
 * its changed signal comes back to highlightChanged, which sets up the fade that paintEvent reads.
 * Clicks, keys and the accessible action all end in press, which emits opened if the row has a
 * page. Both size hints and paintEvent build on the same spacing constants, so a change to the
 * row's geometry has to be carried through all three.
 */
#include "Disk_Sorvik/overview/CategoryListRow.h"

#include "Disk_Sorvik/overview/HoveredSegment.h"
#include "SorvikUI/accessibility/AccessibleFactory.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kSwatch = 12;
constexpr int kSpacing = 10;
constexpr int kMinimumGap = 12;
// Fixed rather than measured, so that sizes and shares line up in columns across rows of equal
// width.
constexpr int kShareWidth = 44;
constexpr int kPadding = 6;
constexpr double kHighlightOpacity = 0.06;

// A row that opens a page is a button for assistive technologies; any other row is text.
class CategoryListRowAccessible : public QAccessibleWidget
{
public:
    // The role is settled once, which holds because m_page is set in the row's constructor and has
    // no setter.
    explicit CategoryListRowAccessible(CategoryListRow *row)
        : QAccessibleWidget(row, row->isClickable() ? QAccessible::Button : QAccessible::StaticText)
    { }

    QStringList actionNames() const override
    {
        return row()->isClickable() ? QStringList { pressAction() } : QStringList {};
    }

    // Needs no check for a page, as press does nothing when the row has none.
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            row()->press();
    }

private:
    CategoryListRow *row() const { return static_cast<CategoryListRow *>(widget()); }
};

} // namespace

QString CategoryListRow::hiddenSpaceHelp(bool snapshots)
{
    const QString help = tr("Used space no readable file accounts for: file system records, space reserved for the "
                            "system, and folders only the system can read.");
    if (!snapshots)
        return help;
    return help + QLatin1Char(' ') + tr("On this disk, snapshots also hold space that deleting files does not free.");
}

void CategoryListRow::setSnapshots(bool snapshots)
{
    if (m_segment.kind.kind == UsageSegment::Kind::Case::hidden)
        setToolTip(hiddenSpaceHelp(snapshots));
}

CategoryListRow::CategoryListRow(UsageSegment segment, ThemeColor color, HoveredSegment &hovered,
                                 std::optional<SidebarItem> page, QWidget *parent)
    : QWidget(parent)
    , m_segment(std::move(segment))
    , m_color(color)
    , m_hovered(hovered)
    , m_page(page)
{
    installAccessibleInterface<CategoryListRow, CategoryListRowAccessible>();
    setObjectName(QStringLiteral("overview.categories.row"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Typography::font(TextStyle::body));
    setAccessibleName(accessibleText());
    // A row without a page keeps the default focus policy, so the Tab key passes over it.
    if (m_page) {
        PointerCursor::apply(this);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(tr("Opens %1").arg(qtText(sidebar::title(*m_page))));
    }
    setSnapshots(false);

    m_highlight.setDuration(150);
    m_highlight.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_highlight, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_hovered, &HoveredSegment::changed, this, &CategoryListRow::highlightChanged);
    // The slice may already be marked when the row is built; recording that here gives
    // highlightChanged a true state to compare with.
    m_wasHighlighted = isHighlighted();
}

QString CategoryListRow::accessibleText() const
{
    return qtText(m_segment.label) + QStringLiteral(", ") + sizeText() + QStringLiteral(", ") + shareText();
}

void CategoryListRow::setSegment(UsageSegment segment)
{
    // Compares the shown texts, not the raw figures: a new byte count that formats to the same
    // text is stored without a repaint.
    const QString before = accessibleText();
    m_segment = std::move(segment);
    const QString now = accessibleText();
    if (now == before)
        return;
    setAccessibleName(now);
    updateGeometry();
    update();
}

bool CategoryListRow::isHighlighted() const
{
    return m_hovered.id() == m_segment.id;
}

QString CategoryListRow::sizeText() const
{
    return qtText(Format::bytes(m_segment.bytes));
}

QString CategoryListRow::shareText() const
{
    return qtText(Format::percent(m_segment.fraction));
}

QSize CategoryListRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The fixed parts add up to 114 px (16 + 12 + 10 + 12 + 10 + 10 + 44); the name and the size
    // come on top.
    const int width = 2 * kReach + kSwatch + kSpacing + metrics.horizontalAdvance(qtText(m_segment.label)) +
        kMinimumGap + kSpacing + metrics.horizontalAdvance(sizeText()) + kSpacing + kShareWidth;
    return { width, std::max(kSwatch, metrics.height()) + 2 * kPadding };
}

QSize CategoryListRow::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves the name out, since paintEvent can shorten it with an ellipsis while the size and
    // share are drawn whole.
    const int width = 2 * kReach + kSwatch + 2 * kSpacing + kMinimumGap + metrics.horizontalAdvance(sizeText()) +
        kSpacing + kShareWidth;
    return { width, sizeHint().height() };
}

void CategoryListRow::press()
{
    if (m_page)
        Q_EMIT opened(*m_page);
}

void CategoryListRow::highlightChanged()
{
    const bool now = isHighlighted();
    // The signal reaches rows of other slices too: when the pointer goes from slice A to slice B,
    // the row of slice C stops here.
    if (now == m_wasHighlighted)
        return;
    m_wasHighlighted = now;
    // A reversal mid-way fades back from where the highlight is.
    const bool running = m_highlight.state() == QAbstractAnimation::Running;
    // State and value are read before stop. A fade-in reversed at 0.4 runs from 0.4 to 0 instead
    // of jumping to 1 first.
    const double from = running ? m_highlight.currentValue().toDouble() : (now ? 0.0 : 1.0);
    m_highlight.stop();
    m_highlight.setStartValue(from);
    m_highlight.setEndValue(now ? 1.0 : 0.0);
    // If the fade is not started, paintEvent finds no running animation and draws the plain on or
    // off state after the update below.
    if (isVisible() && !LookOptions::reduceMotion())
        m_highlight.start();
    update();
}

void CategoryListRow::enterEvent(QEnterEvent *event)
{
    m_hovered.set(m_segment.id);
    QWidget::enterEvent(event);
}

void CategoryListRow::leaveEvent(QEvent *event)
{
    m_hovered.clearIf(m_segment.id);
    QWidget::leaveEvent(event);
}

void CategoryListRow::mousePressEvent(QMouseEvent *event)
{
    // Taken, so a press on a row never reaches the grid behind the card.
    event->accept();
}

void CategoryListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Having accepted the press, the row receives the release even outside its bounds; the rect
    // test lets the user drag off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
    event->accept();
}

void CategoryListRow::keyPressEvent(QKeyEvent *event)
{
    if (m_page && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        press();
        return;
    }
    // The base class ignores the key, so it can travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void CategoryListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    const double shown = m_highlight.state() == QAbstractAnimation::Running ? m_highlight.currentValue().toDouble()
                                                                            : (isHighlighted() ? 1.0 : 0.0);
    if (shown > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::ink.resolve(look, kHighlightOpacity * shown));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent.resolve(look, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 px so that the 1.5 px stroke, centred on its path, is not cut off at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

    const QRect content = rect().adjusted(kReach, kPadding, -kReach, -kPadding);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolve(look));
    // The 0.5 makes up for QRect's integer centre: with top 6 and height 17, center().y() is 14,
    // and the swatch's middle lands on 14.5.
    painter.drawRoundedRect(QRectF(content.left(), content.center().y() - kSwatch / 2.0 + 0.5, kSwatch, kSwatch), 3, 3);

    const QFontMetrics metrics(font());
    // Places are worked out from the right edge; the + 1 is there because right() is the last
    // pixel inside. In a row 300 wide, right() is 291 and the share starts at 248; a size 60 wide
    // starts at 178, which leaves the name 136 px from 30.
    const QRect share(content.right() - kShareWidth + 1, content.top(), kShareWidth, content.height());
    const int sizeWidth = metrics.horizontalAdvance(sizeText());
    const QRect size(share.left() - kSpacing - sizeWidth, content.top(), sizeWidth, content.height());
    const int labelLeft = content.left() + kSwatch + kSpacing;
    // Clamped to 0 for a row too narrow to leave the name any room.
    const QRect label(labelLeft, content.top(), std::max(0, size.left() - kMinimumGap - labelLeft), content.height());

    painter.setPen(Theme::ink.resolve(look));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(qtText(m_segment.label), Qt::ElideRight, label.width()));
    painter.drawText(size, Qt::AlignRight | Qt::AlignVCenter, sizeText());
    painter.setPen(Theme::inkSecondary.resolve(look));
    painter.drawText(share, Qt::AlignRight | Qt::AlignVCenter, shareText());
}

} // namespace sorvik

#include "moc_CategoryListRow.cpp"
