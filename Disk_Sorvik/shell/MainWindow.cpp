/*
 * Lays out the main window and ties its title, its two sheets and the sidebar's badge to the
 * model's stores. Store signals drive the updates: a scan signal leads to refreshTitle(), which
 * writes the title and sets a single timer for the moment the scan's age next reads differently;
 * that timer calls refreshTitle() again. The sheets follow flags in their stores, which the
 * presenters both read and write. Showing the window syncs the sheets and starts a one-time watch
 * for the first painted frame.
 */
#include "Disk_Sorvik/shell/MainWindow.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/app/AppServices.h"
#include "Disk_Sorvik/frame/ScanAnnouncements.h"
#include "Disk_Sorvik/shell/MainToolbar.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "Disk_Sorvik/shell/PageHost.h"
#include "Disk_Sorvik/shell/Sidebar.h"
#include "Disk_Sorvik/shell/SplitView.h"
#include "shared/core/Executor.h"
#include "shared/text/Format.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace sorvik {

// The context is kept by reference and is still used in the destructor, so it has to outlive the
// window.
MainWindow::MainWindow(PageContext &context, std::string volumeName, PageLookup pages, Sheets sheets, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
{
    AppModel &model = context.model;
    setObjectName(QStringLiteral("mainWindow"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1100, 700);

    // The sidebar's closure takes its own copy of pages; this has to come before the page host is
    // built, which moves pages away.
    m_sidebar = new Sidebar(model.navigation(), [pages](SidebarItem item) { return pages && bool(pages(item)); });
    auto *detail = new QWidget;
    m_toolbar = new MainToolbar(model, std::move(volumeName), detail);
    m_pageHost = new PageHost(context, model.navigation(), std::move(pages), detail);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(m_pageHost, 1);
    auto *split = new SplitView(m_sidebar, detail, this);
    // Relies on the resize above: width() is already 1100 here, and the detail side gets what the
    // sidebar leaves.
    split->setSizes({ Sidebar::kIdealWidth, width() - Sidebar::kIdealWidth });
    setCentralWidget(split);

    AccessStore &access = model.access();
    // The flag in the store decides whether the sheet is up. The presenter reads it through the
    // first closure and writes it back through the second, while the store's signal calls sync()
    // when something else changes it.
    m_accessSheet = new SheetPresenter(this,
                                       { [&access] { return access.isSheetPresented(); },
                                         [&access](bool shown) {
                                             access.setSheetPresented(shown);
                                         } },
                                       std::move(sheets.access), this);
    connect(&access, &AccessStore::sheetPresentedChanged, m_accessSheet, &SheetPresenter::sync);
    FeedbackCenter &feedback = model.feedback();
    m_feedbackSheet = new SheetPresenter(this,
                                         { [&feedback] { return feedback.isPresented(); },
                                           [&feedback](bool shown) {
                                               feedback.setPresented(shown);
                                           } },
                                         std::move(sheets.feedback), this);
    connect(&feedback, &FeedbackCenter::presentedChanged, m_feedbackSheet, &SheetPresenter::sync);

    // Optimize's badge counts the checks worth fixing of the last checkup.
    MaintenanceStore &maintenance = model.maintenance();
    connect(&maintenance, &MaintenanceStore::changed, m_sidebar,
            [this, &maintenance] { m_sidebar->setWorthFixingCount(maintenance.worthFixingCount()); });

    ScanStore &scan = model.scan();
    new ScanAnnouncements(scan, this);
    for (auto changed :
         { &ScanStore::jobChanged, &ScanStore::reportChanged, &ScanStore::statusChanged, &ScanStore::scopeChanged })
        connect(&scan, changed, this, &MainWindow::refreshTitle);
    refreshTitle();
}

// A running scan wins over an earlier report, so the old age is not shown during a rescan. The
// empty string returned without a report makes titleWith() leave out the dash.
QString MainWindow::subtitle(const ScanStore &scan, const FormatContext &format)
{
    if (scan.job().is(ScanJob::Kind::scanning))
        return tr("Scanning…");
    if (!scan.report())
        return {};
    return tr("Scanned %1").arg(QString::fromStdString(Format::relative(scan.report()->startedAt(), format)));
}

QString MainWindow::titleWith(const QString &subtitle)
{
    const QString name = tr("Disk Sorvik");
    return subtitle.isEmpty() ? name : name + QStringLiteral(" — ") + subtitle;
}

// The timer's callback holds a bare pointer to this window and is not tied to its lifetime as a Qt
// connection would be, so a pending one has to be cancelled here.
MainWindow::~MainWindow()
{
    if (m_titleTimer)
        m_context.model.services().main.cancel(*m_titleTimer);
}

std::chrono::milliseconds MainWindow::untilAgeChanges(SystemTime started, SystemTime now)
{
    using namespace std::chrono;
    // A start that lies in the future, as after the clock was set back, waits until that moment is
    // reached.
    if (started > now)
        return std::max(ceil<milliseconds>(started - now), milliseconds(1));
    const auto age = now - started;
    // Seconds in the first minute, minutes in the first hour, then hours: an age in days or months is
    // refreshed every hour, which also catches a day that is not 24 hours long.
    SystemTime::duration unit = hours(1);
    if (age < minutes(1))
        unit = seconds(1);
    else if (age < hours(1))
        unit = minutes(1);
    // The division drops the fraction, so this is the time left to the next whole unit. An age of
    // 75 s has the unit of a minute: 75 / 60 is 1, the next step is at 120 s, and the wait is 45
    // s. Rounding up keeps the timer from firing just before the text changes; the result is never
    // zero, as an age exactly on a step waits a full unit.
    return ceil<milliseconds>((age / unit + 1) * unit - age);
}

// The title and the delay use the same reading of the clock, so the timer fits the text that was
// just shown. The old timer is cancelled first, which keeps at most one pending however many
// signals arrive.
void MainWindow::refreshTitle()
{
    const AppServices &services = m_context.model.services();
    FormatContext format;
    format.now = services.clock.now();
    const ScanStore &scan = m_context.model.scan();
    setWindowTitle(titleWith(subtitle(scan, format)));

    // The scan's age is kept current by one timer set for when its text next changes.
    if (m_titleTimer)
        services.main.cancel(*std::exchange(m_titleTimer, std::nullopt));
    // Neither text depends on the time, so no timer is needed; the scan's next signal comes back
    // here.
    if (scan.job().is(ScanJob::Kind::scanning) || !scan.report())
        return;
    m_titleTimer = services.main.postAfter(untilAgeChanges(scan.report()->startedAt(), *format.now), [this] {
        // This timer has already fired, so its id is dropped before refreshTitle() could try to
        // cancel it.
        m_titleTimer.reset();
        refreshTitle();
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The native window's handle may not exist before the window is shown, so the filter is
    // installed here; the flag keeps later shows from installing it again.
    if (!m_watchingFirstFrame && windowHandle()) {
        m_watchingFirstFrame = true;
        windowHandle()->installEventFilter(this);
    }
    // A flag that was already up when the window was built sends no signal, so both sheets are
    // synced on each show as well.
    m_accessSheet->sync();
    m_feedbackSheet->sync();
    Q_EMIT shown();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints and flushes its frame while it handles its first expose; right after that
    // pass, the frame is on the screen.
    if (!m_firstFrame && event->type() == QEvent::Expose && windowHandle() && watched == windowHandle()) {
        m_firstFrame = true;
        windowHandle()->removeEventFilter(this);
        // An event filter runs before the window handles the event, so the signal waits for the
        // next turn of the event loop. The flag set above limits it to one for the window's life.
        QTimer::singleShot(0, this, &MainWindow::firstFramePainted);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The base class goes first because the event may be refused; closed() is sent only for a
    // close that was accepted.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace sorvik

#include "moc_MainWindow.cpp"
