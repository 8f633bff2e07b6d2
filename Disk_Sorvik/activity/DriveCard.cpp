/*
 * Turns an optional drive health report into a card that is in one of three states: report,
 * spinner or a sentence that health isn't available. The constructor builds the widgets for all
 * three states once, and setHealth then switches their visibility and fills in the texts. The
 * static helpers turn a report into strings without touching a widget. Colours are applied
 * separately by recolor, which reads the stored report, so it can run again on a palette change
 * without new data.
 */
#include "Disk_Sorvik/activity/DriveCard.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "Disk_Sorvik/activity/ActivityTileTitle.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The constructor makes two rows of this many cells, and setHealth takes one entry of cells() for
// each of them. Changing it means changing the number of figures in cells() as well.
constexpr int kColumns = 4;

// Media errors leave the switch for the final return, so a value outside the listed enumerators
// gets that text too.
QString warningText(DriveHealth::Warning warning)
{
    switch (warning) {
    case DriveHealth::Warning::spareBelowThreshold:
        return DriveCard::tr("Spare below its threshold");
    case DriveHealth::Warning::temperature:
        return DriveCard::tr("Too hot");
    case DriveHealth::Warning::reliabilityDegraded:
        return DriveCard::tr("Reliability degraded");
    case DriveHealth::Warning::readOnly:
        return DriveCard::tr("Read-only");
    case DriveHealth::Warning::backupFailed:
        return DriveCard::tr("Backup failed");
    case DriveHealth::Warning::mediaErrors:
        break;
    }
    return DriveCard::tr("Media errors");
}

// One figure: its title over its value, read as one element.
QWidget *cell(QWidget *parent)
{
    // The two labels are not returned. setHealth and recolor find them again by object name, so a
    // renamed label would make those lookups return null.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("drive.cell"));
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(ActivityInk::label(Typography::font(11), box, QStringLiteral("drive.cell.title")));
    stack->addWidget(
        ActivityInk::label(Typography::font(15, QFont::DemiBold), box, QStringLiteral("drive.cell.value")));
    // An explicit minimum replaces the one the layout would derive from the labels, so a grid
    // column can become narrower than its text instead of forcing the card wider.
    box->setMinimumWidth(10);
    return box;
}

} // namespace

// m_report has to be initialised before m_explanation, which takes it as its parent. The member
// order in the header guarantees this.
DriveCard::DriveCard(QWidget *parent)
    : CardFrame(parent)
    , m_detail(ActivityInk::label(Typography::font(12), this, QStringLiteral("drive.detail")))
    , m_status(ActivityInk::label(Typography::font(12), this, QStringLiteral("drive.status")))
    , m_report(new QWidget(this))
    , m_grid(new QGridLayout)
    , m_explanation(ActivityInk::label(Typography::font(11), m_report, QStringLiteral("drive.explanation")))
    , m_unavailable(ActivityInk::label(Typography::font(13), this, QStringLiteral("drive.unavailable")))
    , m_spinner(new Spinner(Spinner::kSmall, this))
{
    setObjectName(QStringLiteral("driveCard"));
    content()->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new ActivityTileTitle(tr("Drive"), this), 0, Qt::AlignBaseline);
    // Ignored keeps the width of the text out of the layout's calculation: a long model name is
    // cut off rather than widening the card, and the stretch of 1 gives the label whatever space
    // the title and status leave.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->addWidget(m_detail, 1, Qt::AlignBaseline);
    title->addSpacing(12);
    title->addWidget(m_status, 0, Qt::AlignBaseline);
    content()->addLayout(title);

    auto *body = new QVBoxLayout(m_report);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(12);
    // Fills the grid row by row: with four columns, i = 5 lands in row 1, column 1. The index in
    // m_cells is therefore also the index in cells().
    for (int i = 0; i < 2 * kColumns; ++i) {
        m_cells.push_back(cell(m_report));
        m_grid->addWidget(m_cells.back(), i / kColumns, i % kColumns, Qt::AlignLeft | Qt::AlignTop);
    }
    // Equal stretch shares out the spare width evenly among the columns.
    for (int column = 0; column < kColumns; ++column)
        m_grid->setColumnStretch(column, 1);
    body->addLayout(m_grid);
    m_explanation->setText(tr("From the drive’s own health report (NVMe SMART). Life used is the drive’s estimate "
                              "of its rated write endurance; it can pass 100%."));
    m_explanation->setWordWrap(true);
    body->addWidget(m_explanation);
    content()->addWidget(m_report);

    m_unavailable->setText(tr("Health isn’t available for this drive."));
    m_unavailable->setWordWrap(true);
    content()->addWidget(m_unavailable);
    m_spinner->setObjectName(QStringLiteral("drive.spinner"));
    content()->addWidget(m_spinner);
    // Starts in the spinner state and applies the first colours. It has to come last because
    // setHealth and recolor use the widgets built above.
    setHealth(std::nullopt, false);
}

// A report wins whatever read says. Without one, read decides: true shows the unavailable
// sentence, false the spinner.
void DriveCard::setHealth(const std::optional<DriveHealth> &health, bool read)
{
    // Stored first because recolor, at the end, picks the status colour from m_health and not from
    // the argument.
    m_health = health;
    m_report->setVisible(health.has_value());
    m_detail->setVisible(health.has_value());
    m_status->setVisible(health.has_value());
    m_unavailable->setVisible(!health && read);
    m_spinner->setVisible(!health && !read);
    // Without a report the old texts stay in the labels, which are hidden by now.
    if (health) {
        m_detail->setText(detailText(*health));
        m_status->setText(statusText(*health));
        const auto figures = cells(*health);
        // Indexes figures by cell without a bounds check, so cells() must return at least as many
        // entries as there are cells.
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            auto *title = m_cells[i]->findChild<QLabel *>(QStringLiteral("drive.cell.title"));
            auto *value = m_cells[i]->findChild<QLabel *>(QStringLiteral("drive.cell.value"));
            title->setText(figures[i].first);
            value->setText(figures[i].second);
            // Gives the cell one name for screen readers, for example "Spare, 100%", in place of
            // two unrelated labels.
            m_cells[i]->setAccessibleName(figures[i].first + QStringLiteral(", ") + figures[i].second);
        }
        // Index 1 is the Spare figure in cells(), so reordering that list would put this tooltip
        // on the wrong figure. A threshold of 10 reads "Its threshold is 10%."
        m_cells[1]->setToolTip(tr("Its threshold is ") + QString::number(health->spareThreshold) +
                               QStringLiteral("%."));
    }
    recolor();
}

void DriveCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    // The label colours are picked from the current look, so they have to be picked again when the
    // palette changes.
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void DriveCard::recolor()
{
    const Look look = lookOf(this);
    const QColor muted = ActivityInk::muted(look);
    for (QLabel *text : { m_detail, m_explanation, m_unavailable })
        ActivityInk::paint(text, muted);
    // Testing m_health first avoids reading an empty optional. The colour chosen without a report
    // isn't seen, as setHealth hides the status label then.
    const bool healthy = m_health && m_health->status().kind == DriveHealth::Status::Kind::healthy;
    ActivityInk::paint(m_status, healthy ? muted : ActivityInk::alarm(look));
    for (QWidget *box : m_cells) {
        ActivityInk::paint(box->findChild<QLabel *>(QStringLiteral("drive.cell.title")), muted);
        ActivityInk::paint(box->findChild<QLabel *>(QStringLiteral("drive.cell.value")), ActivityInk::strong(look));
    }
    m_spinner->setColor(muted);
}

QString DriveCard::detailText(const DriveHealth &health)
{
    // Collecting the parts in a list and joining them puts the separator between two parts only,
    // so a lone model or capacity has no stray dot.
    QStringList parts;
    if (health.model)
        parts << QString::fromStdString(*health.model);
    if (health.capacityBytes)
        parts << QString::fromStdString(Format::bytes(*health.capacityBytes));
    return parts.join(QStringLiteral(" · "));
}

QString DriveCard::statusText(const DriveHealth &health)
{
    const DriveHealth::Status status = health.status();
    if (status.kind != DriveHealth::Status::Kind::needsAttention)
        return tr("No errors reported");
    QStringList parts;
    // Warnings keep the order in which the status lists them: temperature followed by readOnly
    // gives "Too hot · Read-only".
    for (const DriveHealth::Warning warning : status.warnings)
        parts << warningText(warning);
    return parts.join(QStringLiteral(" · "));
}

// The order is a contract with the grid and with the tooltip in setHealth: the first four entries
// form the top row, the last four the bottom one.
std::vector<std::pair<QString, QString>> DriveCard::cells(const DriveHealth &health)
{
    // A missing temperature becomes a dash, so the figure keeps its place and the list its length.
    const QString temperature =
        health.temperatureCelsius ? QString::number(*health.temperatureCelsius) + tr(" °C") : QStringLiteral("—");
    return {
        { tr("Life used"), QString::number(health.percentUsed) + QStringLiteral("%") },
        { tr("Spare"), QString::number(health.availableSpare) + QStringLiteral("%") },
        { tr("Temperature"), temperature },
        { tr("Written"), QString::fromStdString(Format::bytes(health.bytesWritten)) },
        { tr("Read"), QString::fromStdString(Format::bytes(health.bytesRead)) },
        { tr("Powered on"), QString::fromStdString(CountText::of(health.powerOnHours, "hour", "hours")) },
        { tr("Power cycles"), QString::fromStdString(Format::number(health.powerCycles)) },
        { tr("Unsafe shutdowns"), QString::fromStdString(Format::number(health.unsafeShutdowns)) },
    };
}

} // namespace sorvik

#include "moc_DriveCard.cpp"
