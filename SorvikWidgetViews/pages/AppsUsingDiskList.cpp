/*
 * Builds the whole list once, in the constructor: a heading row with the column titles, then a
 * measuring line, the app rows or a line saying there are none, and last the note. Nothing updates
 * the rows afterwards, so other values need a new widget. The static text functions serve both the
 * visible cells and the accessible names, and the widgets are owned through their Qt parents.
 */
#include "SorvikWidgetViews/pages/AppsUsingDiskList.h"

#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/pages/AppIconCache.h"
#include "SorvikWidgetViews/panel/PanelHeading.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "shared/files/WidgetFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// Shared by the column titles and the rate cells; both need the same width to line up.
constexpr int kRateWidth = 68;
constexpr int kAppRowHeight = 24;
constexpr int kNameKeeps = 150;

PanelLabel *columnTitle(const QString &text, const WidgetPalette &palette, QWidget *parent)
{
    auto *label = new PanelLabel(text, Typography::font(10), palette.secondaryText(), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    label->setFixedWidth(kRateWidth);
    // The titles carry no name of their own, as each row's accessible text already says which rate
    // is reading and which is writing.
    label->setAccessibleName({});
    return label;
}

QWidget *header(const WidgetPalette &palette, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    layout->addWidget(new PanelHeading(AppsUsingDiskList::tr("Apps using the disk"), palette, row), 0, Qt::AlignBottom);
    layout->addSpacing(8);
    // The stretch pushes the titles to the right edge, as the one in appRow() does with the rate
    // cells.
    layout->addStretch(1);
    layout->addWidget(columnTitle(AppsUsingDiskList::tr("Read"), palette, row), 0, Qt::AlignBottom);
    // The rows keep 8 px between their two rate cells; so do the titles, or they would not sit over them.
    layout->addSpacing(8);
    layout->addWidget(columnTitle(AppsUsingDiskList::tr("Write"), palette, row), 0, Qt::AlignBottom);
    return row;
}

PanelLabel *rateCell(double rate, const WidgetPalette &palette, QWidget *parent)
{
    // Written as a negated >= so that a NaN counts as quiet too. It is the same test as in
    // rateText(), so the dash gets the secondary colour: 999 is quiet, 1000 is not.
    const bool quiet = !(rate >= AppsUsingDiskList::quietRate);
    auto *cell = new PanelLabel(AppsUsingDiskList::rateText(rate), Typography::font(11),
                                quiet ? palette.secondaryText() : palette.primaryText(), parent);
    cell->setObjectName(QStringLiteral("apps.rate"));
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->setFixedWidth(kRateWidth);
    return cell;
}

QWidget *appRow(const AppDiskUse::Row &app, const WidgetPalette &palette, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("apps.row"));
    row->setAccessibleName(AppsUsingDiskList::accessibleText(app));
    row->setFixedHeight(kAppRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *icon = new QLabel(row);
    icon->setFixedSize(16, 16);
    // Passing the pixel ratio asks for enough pixels on dense screens, up to 32 × 32 at ratio 2,
    // while the icon still takes 16 × 16 in the row.
    icon->setPixmap(AppIconCache::icon(app.bundlePath).pixmap(QSize(16, 16), row->devicePixelRatioF()));
    layout->addWidget(icon);

    auto *name = new PanelLabel(QString::fromStdString(app.name), Typography::font(12), palette.primaryText(), row);
    name->setObjectName(QStringLiteral("apps.name"));
    name->setElideMode(Qt::ElideMiddle);
    // A short name keeps its full width and a long one may be squeezed to 150: a hint of 90 gives
    // a minimum of 90, a hint of 300 gives 150. This leaves room for the host and the rates.
    name->setMinimumWidth(std::min(name->sizeHint().width(), kNameKeeps));
    layout->addWidget(name);
    if (app.host) {
        auto *host = new PanelLabel(AppsUsingDiskList::tr("from %1").arg(QString::fromStdString(*app.host)),
                                    Typography::font(11), palette.secondaryText(), row);
        host->setObjectName(QStringLiteral("apps.host"));
        layout->addWidget(host);
    }
    layout->addStretch(1);
    layout->addWidget(rateCell(app.read, palette, row));
    layout->addWidget(rateCell(app.written, palette, row));
    return row;
}

PanelLabel *quietLine(const QString &text, const QString &name, const WidgetPalette &palette, QWidget *parent)
{
    auto *line = new PanelLabel(text, Typography::font(12), palette.secondaryText(), parent);
    line->setObjectName(name);
    line->setFixedHeight(kAppRowHeight);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return line;
}

} // namespace

AppsUsingDiskList::AppsUsingDiskList(const std::vector<AppDiskUse::Row> &apps, bool measuring,
                                     const WidgetPalette &palette, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(palette, this));
    // Measuring wins over the rows: apps passed in meanwhile are not shown.
    if (measuring) {
        column->addWidget(quietLine(tr("Measuring…"), QStringLiteral("apps.measuring"), palette, this));
    } else if (!apps.empty()) {
        for (const auto &app : apps)
            column->addWidget(appRow(app, palette, this));
    } else {
        column->addWidget(
            quietLine(tr("No app is reading or writing much right now."), QStringLiteral("apps.none"), palette, this));
    }
    column->addSpacing(6);
    auto *note =
        new PanelLabel(tr("Only your own processes are listed."), Typography::font(11), palette.secondaryText(), this);
    note->setObjectName(QStringLiteral("apps.note"));
    column->addWidget(note);
}

QString AppsUsingDiskList::rateText(double bytesPerSecond)
{
    if (!(bytesPerSecond >= quietRate))
        return QStringLiteral("—");
    return QString::fromStdString(WidgetFormat::rate(bytesPerSecond));
}

QString AppsUsingDiskList::accessibleText(const AppDiskUse::Row &row)
{
    // Both values go into one arg() call, which replaces them in a single pass, so a "%2" inside
    // an app's name is not taken for a placeholder.
    const QString who = row.host
        ? tr("%1 from %2").arg(QString::fromStdString(row.name), QString::fromStdString(*row.host))
        : QString::fromStdString(row.name);
    // Formats the rates directly instead of through rateText(), so a quiet rate is spoken as a
    // figure where the cell shows a dash.
    return tr("%1, reading %2, writing %3")
        .arg(who, QString::fromStdString(WidgetFormat::rate(row.read)),
             QString::fromStdString(WidgetFormat::rate(row.written)));
}

} // namespace sorvik

#include "moc_AppsUsingDiskList.cpp"
