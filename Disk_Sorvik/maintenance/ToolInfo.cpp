/*
 * Builds the box of facts about a tool and paints its raised background. The sentences come from a
 * static function that needs no widget; the constructor puts each in a wrapping label below the
 * title, then fixes the size. Painting draws the surface inside a margin kept free for its shadow,
 * and the labels lie on top.
 */
#include "Disk_Sorvik/maintenance/ToolInfo.h"

#include "Disk_Sorvik/maintenance/AdminCommandButton.h"
#include "Disk_Sorvik/maintenance/RaisedSurface.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/IcuSupport.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kBoxShadow = 14; // room for the shadow around the box
constexpr double kRadius = 8;

} // namespace

QStringList ToolInfo::lines(const MaintenanceTask &task, bool helperUsable, const FormatContext &format)
{
    QStringList lines { QString::fromStdString(task.fixesSentence()) };
    // The sentence joiner must not be given an empty list, so a task that interrupts nothing gets
    // no line.
    if (!task.interrupts.empty()) {
        QStringList phrases;
        for (const auto &phrase : task.interrupts)
            phrases << QString::fromStdString(phrase);
        lines << ToolNames::sentenceList(phrases);
    }
    if (task.restart)
        lines << QStringLiteral("Finishes when you restart your computer.");
    if (task.admin)
        lines << (helperUsable ? QStringLiteral("Asks for your password.") : AdminCommandButton::helpText());
    if (task.lastRun)
        lines << QStringLiteral("Last run ") +
                QString::fromStdString(icu_support::skeletonDate(task.lastRun->time(), "yMMMdjmm", format));
    return lines;
}

ToolInfo::ToolInfo(const MaintenanceTask &task, bool helperUsable, const FormatContext &format, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("optimize.toolInfo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kBoxShadow + 12, kBoxShadow + 10, kBoxShadow + 12, kBoxShadow + 10);
    column->setSpacing(4);
    // The label's setters return a reference, so the address is taken to get back the pointer the
    // layout wants. The layout makes this widget the label's parent, which then deletes it.
    column->addWidget(&(new ThemedLabel(QString::fromStdString(task.title), TextStyle::callout, Theme::ink))
                           ->weight(QFont::DemiBold)
                           .wrapping());
    for (const QString &line : lines(task, helperUsable, format))
        column->addWidget(&(new ThemedLabel(line, TextStyle::callout, Theme::inkSecondary))->wrapping());
    setFixedWidth(kWidth + 2 * kBoxShadow);
    // Must follow the fixed width, because the height of wrapped text depends on it: 280 plus 14
    // on each side is 308.
    setFixedHeight(heightForWidth(width()));
}

void ToolInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Takes the shadow's room off each side, which leaves a box 280 wide.
    const QRectF box = QRectF(rect()).adjusted(kBoxShadow, kBoxShadow, -kBoxShadow, -kBoxShadow);
    RaisedSurface { kRadius, 0.14, 10 }.paint(painter, box, this);
}

} // namespace sorvik

#include "moc_ToolInfo.cpp"
