/*
 * Shows one line of the apps card and, when expanded, a smaller row for each of its processes. The
 * main line's widgets are built once and setLine() refills them, so one row can stand for
 * different lines over time. The main line and the process rows go through the same addValues()
 * and setValues(), so their columns, formats and colours agree. The row does not expand itself: a
 * click calls toggle, and the state shown is the one setLine() is given.
 */
#include "Disk_Sorvik/activity/AppRow.h"

#include "Disk_Sorvik/activity/ActivityIcon.h"
#include "Disk_Sorvik/activity/ActivityInk.h"
#include "Disk_Sorvik/activity/AppColumns.h"
#include "Disk_Sorvik/activity/RemainderInfo.h"
#include "Disk_Sorvik/activity/WritesShareBar.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "shared/files/WidgetFormat.h"
#include "shared/text/Format.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kChevronWidth = 12;
// 12 for the chevron, 10 for the spacing and 22 for the icon, so process names start under the
// row's name.
constexpr int kProcessIndent = 44;
constexpr double kProcessBarOpacity = 0.6;

QLabel *valueLabel(QWidget *parent)
{
    QLabel *label = ActivityInk::label(Typography::font(12), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QWidget *gap(int width, QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setFixedSize(width, 1);
    return spacer;
}

} // namespace

// The disclosure chevron of a row with several process names.
class AppRow::Chevron : public QAbstractButton
{
public:
    explicit Chevron(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("apps.expand"));
        setFixedWidth(kChevronWidth);
        setFocusPolicy(Qt::StrongFocus);
        PointerCursor::apply(this);
    }

    void setExpanded(bool expanded)
    {
        m_expanded = expanded;
        // The name tells what a click will do, not the present state.
        setAccessibleName(expanded ? AppRow::tr("Hide processes") : AppRow::tr("Show processes"));
        update();
    }

    QSize sizeHint() const override { return { kChevronWidth, kChevronWidth }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Look look = lookOf(this);
        const QSize side(10, 10);
        // Tinted at paint time, so a new look shows at the next repaint, and at the device's pixel
        // ratio to stay sharp.
        const QPixmap chevron = Icons::tinted(m_expanded ? "chevron.down" : "chevron.right", side,
                                              ActivityInk::muted(look), devicePixelRatioF());
        const QPoint at((width() - side.width()) / 2, (height() - side.height()) / 2);
        painter.drawPixmap(at, chevron);
        // QAbstractButton paints nothing itself, so the keyboard focus mark has to be drawn here.
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Theme::accent.resolve(look), 1.5));
            painter.drawRoundedRect(QRectF(at, side).adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
        }
    }

private:
    bool m_expanded = false;
};

AppRow::AppRow(std::function<void(const std::string &)> toggle, QWidget *parent)
    : QWidget(parent)
    , m_toggle(std::move(toggle))
    , m_main(new QWidget(this))
    , m_chevron(new Chevron(m_main))
    , m_chevronGap(gap(kChevronWidth, m_main))
    , m_icon(new ActivityIcon(m_main))
    , m_name(new PanelLabel(QString(), Typography::font(13), QColor(), m_main))
    , m_info(new RemainderInfo(m_main))
    , m_subtitle(new PanelLabel(QString(), Typography::font(11), QColor(), m_main))
{
    setObjectName(QStringLiteral("apps.row"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSpacing);
    m_main->setObjectName(QStringLiteral("apps.line"));
    m_main->setFixedHeight(kRowHeight);
    stack->addWidget(m_main);

    auto *cell = new QWidget(m_main);
    auto *name = new QHBoxLayout(cell);
    name->setContentsMargins(0, 0, 0, 0);
    name->setSpacing(10);
    name->addWidget(m_chevron);
    name->addWidget(m_chevronGap);
    name->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *title = new QHBoxLayout;
    title->setSpacing(4);
    m_name->setObjectName(QStringLiteral("apps.name"));
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title->addWidget(m_name);
    title->addWidget(m_info);
    title->addStretch(1);
    texts->addLayout(title);
    m_subtitle->setObjectName(QStringLiteral("apps.subtitle"));
    // Ignored keeps a long subtitle from asking for width; it takes what the cell has.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(m_subtitle);
    name->addLayout(texts, 1);
    name->addSpacing(8);

    auto *columns = new AppColumns(kColumnSpacing, m_main);
    // The cell goes in first, as AppColumns gives widths by position: name, read, written, share.
    columns->addWidget(cell);
    m_values = addValues(columns, m_main);
    connect(m_chevron, &QAbstractButton::clicked, this, [this] {
        // m_id is read when the click comes, so a refilled row reports its present line. With an
        // empty toggle the chevron does nothing.
        if (m_toggle)
            m_toggle(m_id);
    });
}

AppRow::Values AppRow::addValues(QLayout *columns, QWidget *parent)
{
    Values values { valueLabel(parent), valueLabel(parent), new WritesShareBar(parent) };
    // setProcesses() finds a process row's widgets by these names, so a renamed one must change
    // there too.
    values.read->setObjectName(QStringLiteral("apps.read"));
    values.written->setObjectName(QStringLiteral("apps.written"));
    values.bar->setObjectName(QStringLiteral("apps.share"));
    columns->addWidget(values.read);
    columns->addWidget(values.written);
    columns->addWidget(values.bar);
    return values;
}

QAbstractButton *AppRow::expandButton() const
{
    return m_chevron;
}

void AppRow::setLine(const ActivityAppsLines::Line &line, ActivityAppsLines::Mode mode, double totalWritten,
                     bool expanded, const WidgetPalette &palette)
{
    m_id = line.id;
    const Look look = palette.look;
    // A single member needs no breakdown, so the chevron is for two or more.
    const bool expandable = line.members.size() >= 2;
    m_chevron->setVisible(expandable);
    // Exactly one of the two 12 px widgets is set visible, so icons line up whether or not a row
    // can expand.
    m_chevronGap->setVisible(!expandable);
    m_chevron->setExpanded(expanded);
    m_icon->setLine(line);
    m_name->setText(line.name);
    ActivityInk::paint(m_name, ActivityInk::strong(look));
    m_info->setVisible(line.isRemainder);
    m_subtitle->setText(line.subtitle);
    m_subtitle->setVisible(!line.subtitle.isEmpty());
    ActivityInk::paint(m_subtitle, ActivityInk::muted(look));
    // The bar shows the part of totalWritten: 30 out of 120 gives 0.25. A zero total gives 0
    // instead of a division by zero.
    const double share = totalWritten > 0 ? line.written / totalWritten : 0;
    setValues(m_values, line.read, line.written, share, mode, palette, 1.0);

    QStringList spoken { line.name };
    if (!line.subtitle.isEmpty())
        spoken << line.subtitle;
    // Takes the text of the labels, so setValues() has to run first; the spoken figures then match
    // the ones on screen.
    spoken << tr("read %1").arg(m_values.read->text()) << tr("written %1").arg(m_values.written->text());
    m_main->setAccessibleName(spoken.join(QStringLiteral(", ")));
    setProcesses(line, mode, totalWritten, expanded, palette);
}

void AppRow::setValues(const Values &values, double read, double written, double share, ActivityAppsLines::Mode mode,
                       const WidgetPalette &palette, double barOpacity)
{
    for (const auto &[label, value] : { std::pair { values.read, read }, std::pair { values.written, written } }) {
        label->setText(valueText(value, mode));
        // The same limit of 1 as in valueText(): a dash is muted, a figure strong.
        ActivityInk::paint(label, value >= 1 ? ActivityInk::strong(palette.look) : ActivityInk::muted(palette.look));
    }
    values.bar->setShare(share, palette, barOpacity);
}

QWidget *AppRow::processRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("apps.process"));
    row->setFixedHeight(kProcessHeight);
    auto *cell = new QWidget(row);
    auto *name = new QHBoxLayout(cell);
    name->setContentsMargins(0, 0, 0, 0);
    name->setSpacing(10);
    name->addWidget(gap(kProcessIndent, cell));
    auto *label = new PanelLabel(QString(), Typography::font(12), QColor(), cell);
    label->setObjectName(QStringLiteral("apps.process.name"));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    name->addWidget(label, 1);
    name->addSpacing(8);
    auto *columns = new AppColumns(kColumnSpacing, row);
    columns->addWidget(cell);
    addValues(columns, row);
    layout()->addWidget(row);
    row->show();
    return row;
}

void AppRow::setProcesses(const ActivityAppsLines::Line &line, ActivityAppsLines::Mode mode, double totalWritten,
                          bool expanded, const WidgetPalette &palette)
{
    const std::size_t shown = expanded ? line.members.size() : 0;
    // Existing rows are reused, and only the difference is made or deleted. Going from 5 members
    // to 3 removes the last two; collapsed, shown is 0 and all go. The chevron sits in m_main, so
    // these loops never delete the button whose click may have led here.
    while (m_processes.size() < shown)
        m_processes.push_back(processRow());
    while (m_processes.size() > shown) {
        // Deleting the widget also takes it out of the layout.
        delete m_processes.back();
        m_processes.pop_back();
    }
    for (std::size_t i = 0; i < shown; ++i) {
        const AppDiskUse::Member &member = line.members[i];
        QWidget *row = m_processes[i];
        auto *name = row->findChild<PanelLabel *>(QStringLiteral("apps.process.name"));
        name->setText(memberLabel(member));
        ActivityInk::paint(name, ActivityInk::muted(palette.look));
        // Searched from this process row, so the equally named widgets of the main line are not
        // found.
        const Values values { row->findChild<QLabel *>(QStringLiteral("apps.read")),
                              row->findChild<QLabel *>(QStringLiteral("apps.written")),
                              row->findChild<WritesShareBar *>(QStringLiteral("apps.share")) };
        // Measured against the same total as the main line, so the process bars compare with the
        // row's own bar.
        const double share = totalWritten > 0 ? member.written / totalWritten : 0;
        setValues(values, member.read, member.written, share, mode, palette, kProcessBarOpacity);
        row->setAccessibleName(QStringList { name->text(), tr("read %1").arg(values.read->text()),
                                             tr("written %1").arg(values.written->text()) }
                                   .join(QStringLiteral(", ")));
    }
}

QString AppRow::valueText(double value, ActivityAppsLines::Mode mode)
{
    // Written as a negated test so that NaN gets the dash too, along with zero, negatives and
    // fractions such as 0.4. The cast to an unsigned integer below thus gets no negative value.
    if (!(value >= 1))
        return QStringLiteral("—");
    if (mode == ActivityAppsLines::Mode::today)
        return QString::fromStdString(Format::bytes(std::uint64_t(value)));
    return QString::fromStdString(WidgetFormat::rate(value));
}

QString AppRow::memberLabel(const AppDiskUse::Member &member)
{
    const QString name = QString::fromStdString(member.name);
    // A count of 3 adds ×3 after the name; a single process shows its name alone.
    if (member.count < 2)
        return name;
    return name + QStringLiteral(" ×") + QString::number(member.count);
}

} // namespace sorvik

#include "moc_AppRow.cpp"
