/*
 * Shows the latest read and write rates as two figures above a mirrored graph of the recent
 * samples. The constructor builds everything with placeholder colours and dashes, and each
 * setRates call replaces the figures, the series and the colours together. Nothing is accumulated
 * here: the caller passes the whole series every time, oldest sample first.
 */
#include "Disk_Sorvik/activity/RightNowTile.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "shared/files/WidgetFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
// The empty series and the light palette are placeholders until the first setRates. column() runs
// while the members are still being initialised, so it must not use other members of the tile.
RightNowTile::RightNowTile(QWidget *parent)
    : ActivityTile(tr("Right Now"), parent)
    , m_read(column(tr("Read"), QStringLiteral("rightNow.read")))
    , m_write(column(tr("Write"), QStringLiteral("rightNow.write")))
    , m_graph(new MirroredGraph({}, {}, kSlots, kFloor, MirroredGraph::Style::area, WidgetPalette(Look::light), this))
    , m_before(ActivityInk::label(Typography::font(11), this))
    , m_now(ActivityInk::label(Typography::font(11), this))
{
    auto *values = new QHBoxLayout;
    values->setSpacing(14);
    values->addWidget(m_read.box);
    values->addWidget(m_write.box);
    values->addStretch(1);
    add(values);

    m_graph->setObjectName(QStringLiteral("rightNow.graph"));
    m_graph->setFixedHeight(kGraphHeight);
    add(m_graph);

    m_before->setText(tr("1 min ago"));
    m_now->setText(tr("Now"));
    auto *axis = new QHBoxLayout;
    axis->setSpacing(0);
    axis->addWidget(m_before);
    axis->addStretch(1);
    axis->addWidget(m_now);
    add(axis);
    finish();
}

// Builds the widgets of one figure and returns pointers to them. They belong to the tile through
// their parents, so the returned struct can be copied freely.
RightNowTile::Column RightNowTile::column(const QString &name, const QString &objectName)
{
    Column c;
    c.box = new QWidget(this);
    c.box->setObjectName(objectName);
    auto *stack = new QVBoxLayout(c.box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto *key = new QHBoxLayout;
    key->setSpacing(5);
    c.swatch = new PanelSwatch(QColor(), c.box);
    key->addWidget(c.swatch, 0, Qt::AlignVCenter);
    c.label = ActivityInk::label(Typography::font(11), c.box);
    c.label->setText(name);
    key->addWidget(c.label, 0, Qt::AlignVCenter);
    key->addStretch(1);
    stack->addLayout(key);
    c.value = ActivityInk::label(Typography::font(15, QFont::DemiBold), c.box, objectName + QStringLiteral(".value"));
    // The dash stands until setRates supplies a value, and it is also what valueText gives for an
    // empty series.
    c.value->setText(QStringLiteral("—"));
    stack->addWidget(c.value);
    return c;
}

void RightNowTile::setColumn(Column &c, const QString &value, const QColor &swatch, Look look)
{
    c.swatch->setColor(swatch);
    ActivityInk::paint(c.label, ActivityInk::muted(look));
    ActivityInk::paint(c.value, ActivityInk::strong(look));
    c.value->setText(value);
    // The column is one element for assistive technologies: its label with its value.
    c.box->setAccessibleName(c.label->text() + QStringLiteral(", ") + value);
}

void RightNowTile::setRates(const std::vector<LiveRates::Rate> &rates, const WidgetPalette &palette)
{
    setColumn(m_read, valueText(rates, true), palette.blue, palette.look);
    setColumn(m_write, valueText(rates, false), palette.orange, palette.look);
    std::vector<double> reads;
    std::vector<double> writes;
    // Splits the samples into two series of equal length, so that the same index means the same
    // sample in both halves of the graph.
    for (const auto &rate : rates) {
        reads.push_back(rate.read);
        writes.push_back(rate.written);
    }
    // The vectors are moved from here and must not be read afterwards.
    m_graph->setSeries(std::move(reads), std::move(writes), kSlots, kFloor, MirroredGraph::Style::area, palette);
    for (QLabel *label : { m_before, m_now })
        ActivityInk::paint(label, ActivityInk::muted(palette.look));
}

QString RightNowTile::valueText(const std::vector<LiveRates::Rate> &rates, bool read)
{
    // Guards back(), which is undefined on an empty vector.
    if (rates.empty())
        return QStringLiteral("—");
    // The last sample counts as the newest: with reads of 5 and then 8, the figure shows the rate
    // for 8, not an average.
    const auto &newest = rates.back();
    return QString::fromStdString(WidgetFormat::rate(read ? newest.read : newest.written));
}

} // namespace sorvik

#include "moc_RightNowTile.cpp"
