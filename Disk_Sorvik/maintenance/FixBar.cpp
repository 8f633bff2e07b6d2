/*
 * Shows either the current selection with a Fix button or the progress of a run with a Stop
 * button, depending on whether the store has anything queued. refresh() picks the row and fills it
 * from the store. Pressing Fix collects the selected ids in display order, asks first if any of
 * them has a notice, and hands them to the store.
 */
#include "Disk_Sorvik/maintenance/FixBar.h"

#include "Disk_Sorvik/maintenance/RaisedSurface.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace sorvik {
namespace {

constexpr int kBarShadow = 12; // room below and around the bar for its shadow

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

} // namespace

FixBar::FixBar(MaintenanceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("optimize.bar"));
    setAccessibleName(QStringLiteral("Fixes"));
    auto *stack = new QHBoxLayout(this);
    // Matches the bar drawn in paintEvent(), which keeps 12 free at the sides, 8 above and 16
    // below. Inside it the contents get 18 on the left and 8 on the other sides: at the top, 16 -
    // 8 = 8. Change both places together.
    stack->setContentsMargins(kBarShadow + 18, kBarShadow + 8 - 4, kBarShadow + 8, kBarShadow + 8 + 4);
    stack->setSpacing(0);

    m_selectionRow = new QWidget;
    auto *selection = rowLayout(m_selectionRow);
    m_count = &(new ThemedLabel({}, TextStyle::body, Theme::ink))->weight(QFont::DemiBold);
    m_names = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    // The names' own length must not widen the bar: the label takes the width left over and
    // elideNames() cuts the text to fit.
    m_names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_names->setMinimumWidth(0);
    m_names->installEventFilter(this);
    m_fix = new ProminentButton(QStringLiteral("Fix"));
    m_fix->setObjectName(QStringLiteral("optimize.bar.fix"));
    connect(m_fix, &QPushButton::clicked, this, &FixBar::fixSelected);
    selection->addWidget(m_count);
    selection->addWidget(m_names, 1);
    selection->addSpacing(12);
    selection->addWidget(m_fix);
    stack->addWidget(m_selectionRow);

    m_runRow = new QWidget;
    auto *run = rowLayout(m_runRow);
    m_progress = &(new ThemedLabel({}, TextStyle::body, Theme::ink))->weight(QFont::DemiBold);
    m_runningName = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    m_stop = new QPushButton(QStringLiteral("Stop"));
    m_stop->setObjectName(QStringLiteral("optimize.bar.stop"));
    PointerCursor::apply(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_store.stop(); });
    run->addWidget(new Spinner);
    run->addWidget(m_progress);
    run->addWidget(m_runningName, 1);
    run->addSpacing(12);
    run->addWidget(m_stop);
    stack->addWidget(m_runRow);

    setMinimumHeight(kMinimumHeight + 2 * kBarShadow);
    refresh();
}

// Worth-fixing checks come first, then tasks not yet listed, and the selection only filters that
// order. With checks a and b, tasks b and c, and c and a selected, the result is a, c. A selected
// id found in neither list is dropped.
std::vector<std::string> FixBar::selectedIds(const MaintenanceStore &store)
{
    std::vector<std::string> ordered;
    if (const auto &checkup = store.checkup()) {
        for (const auto &item : checkup->items(Checkup::Item::Group::worthFixing))
            ordered.push_back(item.id);
    }
    for (const auto &task : store.tasks()) {
        if (std::find(ordered.begin(), ordered.end(), task.id) == ordered.end())
            ordered.push_back(task.id);
    }
    std::vector<std::string> selected;
    std::copy_if(ordered.begin(), ordered.end(), std::back_inserter(selected),
                 [&](const std::string &id) { return store.selection().count(id) > 0; });
    return selected;
}

QString FixBar::title(const std::string &id, const MaintenanceStore &store)
{
    return ToolNames::displayName(id, store, ToolNames::CheckKey::id);
}

// Only ids found among the store's tasks can have a notice, and only if the task interrupts
// something or needs a restart; the restart phrase comes last.
std::optional<QString> FixBar::notice(const std::string &id, const MaintenanceStore &store)
{
    const auto &tasks = store.tasks();
    const auto task = std::find_if(tasks.begin(), tasks.end(), [&](const MaintenanceTask &t) { return t.id == id; });
    if (task == tasks.end())
        return std::nullopt;
    QStringList phrases;
    for (const auto &phrase : task->interrupts)
        phrases << QString::fromStdString(phrase);
    if (task->restart)
        phrases << QStringLiteral("finishes when you restart");
    if (phrases.isEmpty())
        return std::nullopt;
    return title(id, store) + QStringLiteral(": ") + ToolNames::sentenceList(phrases);
}

// With the second of three running this gives "Fixing 2 of 3". A running id that is not in the
// queue reads as "Starting…".
QString FixBar::progressText(const MaintenanceStore &store)
{
    const auto &queued = store.queued();
    if (!store.running().empty()) {
        const auto found = std::find(queued.begin(), queued.end(), *store.running().begin());
        if (found != queued.end())
            return QStringLiteral("Fixing %1 of %2").arg(found - queued.begin() + 1).arg(queued.size());
    }
    return QStringLiteral("Starting…");
}

void FixBar::refresh()
{
    const bool running = !m_store.queued().empty();
    m_selectionRow->setVisible(!running);
    m_runRow->setVisible(running);
    if (running) {
        m_progress->showText(progressText(m_store));
        const bool named = !m_store.running().empty();
        m_runningName->setVisible(named);
        if (named)
            m_runningName->showText(title(*m_store.running().begin(), m_store));
        // The selection row is hidden during a run, so its texts wait until the queue is empty.
        return;
    }
    const auto ids = selectedIds(m_store);
    const auto count = ids.size();
    m_count->showText(count == 1 ? QStringLiteral("1 selected") : QStringLiteral("%1 selected").arg(count));
    QStringList names;
    for (const auto &id : ids)
        names << title(id, m_store);
    // Kept in full because the label holds only the cut text; the tooltip and each later resize
    // need the whole.
    m_fullNames = names.join(QStringLiteral(", "));
    m_names->setToolTip(m_fullNames);
    elideNames();
    m_fix->setText(count == 1 ? QStringLiteral("Fix") : QStringLiteral("Fix %1").arg(count));
    m_fix->setEnabled(count > 0 && !m_store.jobs().running() && !m_store.isChecking());
}

void FixBar::elideNames()
{
    m_names->showText(m_names->fontMetrics().elidedText(m_fullNames, Qt::ElideRight, m_names->width()));
}

// The label's width is known only when the layout resizes it, so its own resize event triggers the
// new cut. The event is then passed on as usual.
bool FixBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_names && event->type() == QEvent::Resize)
        elideNames();
    return QWidget::eventFilter(watched, event);
}

// A single notice is enough to ask, and the question still counts everything selected: of two ids
// with one notice, the alert lists one line under "Fix 2 things?".
void FixBar::fixSelected()
{
    const auto ids = selectedIds(m_store);
    QStringList lines;
    for (const auto &id : ids) {
        if (const auto line = notice(id, m_store))
            lines << *line;
    }
    if (lines.isEmpty()) {
        m_store.fix(ids);
        return;
    }
    const QString question = ids.size() == 1 ? QStringLiteral("Fix %1?").arg(title(ids.front(), m_store))
                                             : QStringLiteral("Fix %1 things?").arg(ids.size());
    const QString button = ids.size() == 1 ? QStringLiteral("Fix") : QStringLiteral("Fix %1").arg(ids.size());
    // The ids taken when Fix was pressed are the ones fixed, whatever changes while the alert is up.
    QPointer<FixBar> self(this);
    // The bar may be gone by the time the alert is answered; the QPointer is then null and nothing
    // is fixed.
    ConfirmAlert::present(this, question, lines.join(QLatin1Char('\n')), button, [self, ids] {
        if (self)
            self->m_store.fix(ids);
    });
}

void FixBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Shifted up by 4, which leaves more room for the shadow below than above.
    const QRectF bar = QRectF(rect()).adjusted(kBarShadow, kBarShadow - 4, -kBarShadow, -kBarShadow - 4);
    RaisedSurface { bar.height() / 2, 0.12, kBarShadow }.paint(painter, bar, this);
}

} // namespace sorvik

#include "moc_FixBar.cpp"
