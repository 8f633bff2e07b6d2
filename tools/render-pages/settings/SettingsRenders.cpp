// The Settings page and its sections in their states, the updates section in every update state, the
// feedback and Full Disk Access sheets, the acknowledgements window, and each menu of the menu bar open.

#include "Disk_Sorvik/settings/AccessRow.h"
#include "Disk_Sorvik/settings/AcknowledgementsWindow.h"
#include "Disk_Sorvik/settings/AdministratorTaskRows.h"
#include "Disk_Sorvik/settings/MenuBarRows.h"
#include "Disk_Sorvik/settings/MonitorRows.h"
#include "Disk_Sorvik/settings/SettingsSection.h"
#include "Disk_Sorvik/settings/SettingsView.h"
#include "Disk_Sorvik/settings/UpdatesSection.h"
#include "Disk_Sorvik/sheets/AccessSheet.h"
#include "Disk_Sorvik/sheets/FeedbackSheet.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/settings/MenuShot.h"
#include "tools/render-pages/settings/PreviewFrame.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace sorvik::render {
namespace {

constexpr int kColumn = SettingsView::kMaximumWidth;

const std::string kGranted = R"({"schema_version":5,"command":"access","status":"ok","exit_code":0,"errors":[],)"
                             R"("warnings":[],"results":{"status":"granted"}})";
const std::string kNotGranted = R"({"schema_version":5,"command":"access","status":"ok","exit_code":0,)"
                                R"("errors":[],"warnings":[],"results":{"status":"not_granted"}})";

// Opens a reply and leaves it unfinished: the text ends in a comma, and the caller has to add the
// errors member, anything else, and the closing brace. The exit code follows from the status, 0
// for "ok" and 1 for any other.
std::string head(const std::string &command, const std::string &status)
{
    return R"({"schema_version":5,"command":")" + command + R"(","status":")" + status + R"(","exit_code":)" +
        (status == "ok" ? "0" : "1") + R"(,"warnings":[],)";
}

// The versions and notes are the same in both replies; the `available` flag is what tells an
// offered update from being up to date. The time of the check is three hours before the call.
std::string checkAnswer(bool available)
{
    const auto now = unixMsAgo(std::chrono::hours(3));
    return head("update", "ok") + R"("errors":[],"results":{"current":"0.1.0","latest":"0.2.0","available":)" +
        (available ? "true" : "false") +
        R"(,"notes":["Scans of large home folders finish in half the time.","The Duplicates page keeps the )"
        R"(copy in the folder you pick.","Search finds files by their kind."],"checked_at_ms":)" +
        std::to_string(now) + R"(,"server":"updates.disksorvik.qetra.com"}})";
}

// Code and message go in unescaped, so a message may hold an apostrophe but no double quote or
// backslash.
std::string failedAnswer(const std::string &command, const std::string &code, const std::string &message)
{
    return head(command, "failed") + R"("errors":[{"code":")" + code + R"(","message":")" + message + R"("}]})";
}

// One progress event, not a final reply. An amount of zero is left out, which is how a download of
// unknown size is made: progress("downloading", 1'000'000) gives bytes_done and no bytes_total.
std::string progress(const std::string &phase, std::uint64_t done = 0, std::uint64_t total = 0)
{
    std::string line = R"({"event":"progress","phase":")" + phase + R"(","elapsed_ms":1200)";
    if (done)
        line += R"(,"bytes_done":)" + std::to_string(done);
    if (total)
        line += R"(,"bytes_total":)" + std::to_string(total);
    return line + "}";
}

// True for any state but Starting, so an engine that has stopped counts as settled too.
bool isSettled(FixtureApp &app)
{
    return app.model.engine().state().kind != EngineStore::State::Kind::Starting;
}

// The settings page's sections one under the other, as the page shows them.
QWidget *column(std::initializer_list<QWidget *> sections)
{
    // Adding the sections to the layout makes them children of the box, which then deletes them.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    for (QWidget *section : sections)
        layout->addWidget(section);
    return box;
}

// Registers a PreviewFrame with a function that makes it and one that tells when it is ready.
// `prepare` and `settled` may be empty, since the frame tests them before calling; `build` must
// not be.
void addPreview(RenderList &list, const QString &view, const QString &state, FixtureEngine::Answers answers,
                PreviewFrame::Prepare prepare, PreviewFrame::Settled settled, PreviewFrame::Build build,
                int width = kColumn, int minimumHeight = 0)
{
    // Everything is captured by value because the list keeps these functions after this call has
    // returned. Each frame gets a new fixture app made from the stored answers, so no state passes
    // from one render to another.
    list.add(
        view, state,
        [=](RenderContext &context) -> QWidget * {
            return new PreviewFrame(std::make_unique<FixtureApp>(context, answers), prepare, settled, build, width,
                                    minimumHeight);
        },
        [](QWidget *frame) { return static_cast<PreviewFrame *>(frame)->ready(); });
}

// ---- the page ---------------------------------------------------------------------------------------

SettingsView *page(FixtureApp &app)
{
    // Static, so the actions stay alive for as long as a view may refer to them. The other
    // functions here that build views do the same.
    static const DesktopActions none = DesktopActions::none();
    return new SettingsView({ .monitor = app.model.monitor(),
                              .menuBar = app.model.menuBar(),
                              .maintenance = app.model.maintenance(),
                              .access = app.model.access(),
                              .scan = app.model.scan(),
                              .updates = app.model.updates(),
                              .jobs = app.model.jobs(),
                              .feedback = app.model.feedback(),
                              .appearance = app.appearance,
                              .activation = app.activation,
                              .desktop = none });
}

// Three sections take their state from replies or from the monitor, so the picture waits until
// access is granted, the update check has come back with nothing new, and the monitor is on. The
// frame gets content 720 wide and is at least 1120 high.
void addPage(RenderList &list)
{
    addPreview(
        list, QStringLiteral("settings"), QStringLiteral("page"),
        { { "access", kGranted }, { "update --check", checkAnswer(false) } },
        [](FixtureApp &app) {
            app.model.monitor().syncRegistration(std::nullopt);
            app.model.access().check();
            app.model.updates().checkNow();
        },
        [](FixtureApp &app) {
            return isSettled(app) && app.model.access().status() == AccessStatus::granted &&
                std::holds_alternative<UpdateState::UpToDate>(app.model.updates().state().value) &&
                app.model.monitor().isOn();
        },
        [](FixtureApp &app) -> QWidget * { return page(app); }, 720, 1120);
}

// ---- the monitor's and the status item's rows --------------------------------------------------------

QWidget *monitorSections(FixtureApp &app)
{
    static const DesktopActions none = DesktopActions::none();
    return column(
        { new SettingsSection(QStringLiteral("Background Monitor"), new MonitorRows(app.model.monitor(), none)),
          new SettingsSection(QStringLiteral("Menu Bar"), new MenuBarRows(app.model.monitor(), app.model.menuBar())) });
}

// `reported` is what the fixture's login items answer and also the status the render waits for.
// `switchOn` is the change asked for; without a value the status is just read again, as for the
// unsupported state.
void addMonitor(RenderList &list, const QString &state, MonitorStatus reported, std::optional<bool> switchOn,
                std::optional<std::string> failure = std::nullopt, bool itemHidden = false)
{
    addPreview(
        list, QStringLiteral("settings"), QStringLiteral("monitor-") + state, {},
        [=](FixtureApp &app) {
            // Status and failure must be in place before the monitor is switched or refreshed
            // below, since that is when they take effect.
            app.loginItems.reported = reported;
            app.loginItems.failure = failure;
            if (itemHidden)
                app.model.menuBar().setShown(false);
            if (switchOn)
                app.model.monitor().setOn(*switchOn);
            else
                app.model.monitor().refresh();
        },
        [=](FixtureApp &app) { return app.model.monitor().status() == reported; }, monitorSections);
}

// ---- the privileged helper ---------------------------------------------------------------------------

// refusal: the helper stays installed and its removal is refused with this reason.
void addHelper(RenderList &list, const QString &state, HelperStatus reported,
               std::optional<std::string> refusal = std::nullopt)
{
    addPreview(
        list, QStringLiteral("settings"), QStringLiteral("helper-") + state, {},
        [=](FixtureApp &app) {
            // Set before the refresh, so that the refresh finds the wanted status, and before the
            // removal, so that it is refused.
            app.helper.reported = reported;
            app.helper.refusal = refusal;
            app.model.maintenance().refreshHelperStatus();
            if (refusal)
                app.model.maintenance().removeHelper();
        },
        [=](FixtureApp &app) {
            // The status alone is not enough for a refused removal, where it stays enabled
            // throughout. A failure text must be there exactly when a refusal was given, so the
            // picture waits for that message.
            const auto &maintenance = app.model.maintenance();
            return maintenance.helperStatus() == reported &&
                maintenance.helperFailure().has_value() == refusal.has_value();
        },
        [](FixtureApp &app) -> QWidget * {
            return new SettingsSection(QStringLiteral("Administrator Tasks"),
                                       new AdministratorTaskRows(app.model.maintenance()));
        });
}

// ---- Full Disk Access ------------------------------------------------------------------------------

// The saved scan of a home whose last scan could not read 31 folders.
const std::string kUnreadReport =
    R"({"schema_version":5,"command":"report","status":"partial","exit_code":0,"errors":[],"warnings":[],)"
    R"("scan_id":"b82e04d1","started_at_unix_ms":1781600412000,"elapsed_ms":2318,)"
    R"("scope":{"kind":"drive","root":{"display":"/","lossy":false}},)"
    R"("metrics":{"files_seen":1843297,"allocated_bytes":75161927680},"read_errors":{"actionable_total":31}})";

// `scanned` says that the render needs the saved report as well; the report is asked for in any
// case.
void addPrivacy(RenderList &list, const QString &state, FixtureEngine::Answers answers, AccessStatus expected,
                bool scanned = false)
{
    addPreview(
        list, QStringLiteral("settings"), QStringLiteral("privacy-") + state, answers,
        [](FixtureApp &app) {
            app.model.access().check();
            app.model.scan().loadSaved();
        },
        [=](FixtureApp &app) {
            // For the checking state no replies are given and the unknown status is expected, so
            // it is isSettled that holds the picture back until the engine has started.
            return isSettled(app) && app.model.access().status() == expected &&
                (!scanned || app.model.scan().report().has_value());
        },
        [](FixtureApp &app) -> QWidget * {
            static const DesktopActions none = DesktopActions::none();
            return new SettingsSection(QStringLiteral("Privacy"),
                                       new AccessRow(app.model.access(), app.model.scan(), none),
                                       QStringLiteral("Your files and scan results never leave this computer. It "
                                                      "contacts disksorvik.qetra.com only to check for updates."));
        });
}

// ---- updates ---------------------------------------------------------------------------------------

void addUpdates(RenderList &list, const QString &state, FixtureEngine::Answers answers,
                std::function<void(FixtureApp &)> act, std::function<bool(const UpdateStore &)> reached)
{
    // `act` may be empty, as for the idle state, but `reached` is called without a check. Waiting
    // for the engine first keeps a state that holds from the beginning, such as idle, from being
    // drawn too early.
    addPreview(
        list, QStringLiteral("settings"), QStringLiteral("updates-") + state, answers, act,
        [=](FixtureApp &app) { return isSettled(app) && reached(app.model.updates()); },
        [](FixtureApp &app) -> QWidget * {
            static const DesktopActions none = DesktopActions::none();
            return new SettingsSection(QStringLiteral("Updates"),
                                       new UpdatesSection(app.model.updates(), app.model.jobs(), none));
        });
}

// Makes a test for one alternative of the update state, whatever values it carries.
template<typename Kind> std::function<bool(const UpdateStore &)> stateIs()
{
    return [](const UpdateStore &updates) {
        return std::holds_alternative<Kind>(updates.state().value);
    };
}

void addUpdateStates(RenderList &list)
{
    const auto check = [](FixtureApp &app) {
        app.model.updates().checkNow();
    };
    // Checked, then installing with the install command's answer.
    const auto install = [](FixtureApp &app) {
        // Install can be asked for only after the check has offered an update, so it hangs on the
        // store's change signal. The installBlocked test stops a loop: a refused install that
        // leaves the update available would otherwise be sent again at the next change. The store
        // is also the context object, so the connection ends with it.
        QObject::connect(&app.model.updates(), &UpdateStore::changed, &app.model.updates(), [&app] {
            if (std::holds_alternative<UpdateState::Available>(app.model.updates().state().value) &&
                !app.model.updates().installBlocked())
                app.model.updates().install();
        });
        // The check comes after the connection, so no change is missed.
        app.model.updates().checkNow();
    };
    const FixtureEngine::Answers offered { { "update --check", checkAnswer(true) } };
    // Copies the replies with the offered update and adds one for the install command. The check
    // thus succeeds in each of these scenes, and the given line decides how far the install gets.
    const auto withInstall = [&](std::string lines) {
        FixtureEngine::Answers answers = offered;
        answers["update --yes"] = std::move(lines);
        return answers;
    };
    addUpdates(list, QStringLiteral("idle"), {}, {}, stateIs<UpdateState::Idle>());
    // With no reply for the check, the store stays in the checking state.
    addUpdates(list, QStringLiteral("checking"), {}, check, stateIs<UpdateState::Checking>());
    addUpdates(list, QStringLiteral("up-to-date"), { { "update --check", checkAnswer(false) } }, check,
               stateIs<UpdateState::UpToDate>());
    addUpdates(list, QStringLiteral("available"), offered, check, stateIs<UpdateState::Available>());
    addUpdates(
        list, QStringLiteral("available-job"), offered,
        [](FixtureApp &app) {
            // The job is taken before the check, so the offer appears while a scan counts as
            // running. The state waited for is the same as for "available"; the job makes the
            // difference.
            app.model.jobs().tryStart(JobCenter::Job::Scan);
            app.model.updates().checkNow();
        },
        stateIs<UpdateState::Available>());
    // Waits for the reason of the block and not for the failed state, which belongs to the render
    // at the end of this list.
    addUpdates(list, QStringLiteral("blocked"),
               withInstall(failedAnswer("update", "update_not_writable",
                                        "The folder of Disk Sorvik can't be changed by your user.")),
               install, [](const UpdateStore &u) { return u.installBlocked().has_value(); });
    // A quarter done: 21.4 of 85.6 million bytes. The test asks for a total above zero, because
    // being in the downloading state does not yet mean that the progress line has arrived.
    addUpdates(list, QStringLiteral("downloading"), withInstall(progress("downloading", 21'400'000, 85'600'000)),
               install, [](const UpdateStore &u) {
                   const auto *d = std::get_if<UpdateState::Downloading>(&u.state().value);
                   return d && d->total > 0;
               });
    // There is no total to wait for here, so the bytes done show that the line has arrived.
    addUpdates(list, QStringLiteral("downloading-unknown-size"), withInstall(progress("downloading", 1'000'000)),
               install, [](const UpdateStore &u) {
                   const auto *d = std::get_if<UpdateState::Downloading>(&u.state().value);
                   return d && d->done > 0;
               });
    addUpdates(list, QStringLiteral("verifying"), withInstall(progress("verifying")), install,
               stateIs<UpdateState::Verifying>());
    // A final reply instead of a progress line: it says the new version is ready, which leads to
    // the restart state.
    addUpdates(list, QStringLiteral("restarting"),
               withInstall(head("update", "ok") +
                           R"("errors":[],"results":{"ready":true,"version":"0.2.0",)"
                           R"("checked_at_ms":1797398578016}})"),
               install, stateIs<UpdateState::ReadyToRestart>());
    // Uses `check` and not `install`: the failure comes from the first command, before any update
    // is offered.
    addUpdates(list, QStringLiteral("failed"),
               { { "update",
                   failedAnswer("update", "update_unsigned_build",
                                "This copy of Disk Sorvik is updated by the system's package manager, "
                                "not by itself.") } },
               check, stateIs<UpdateState::Failed>());
}

// ---- sheets ----------------------------------------------------------------------------------------

DesktopActions mailDesktop(bool hasMailApp)
{
    // Starts from actions that do nothing and replaces the two the sheet is shown with. Opening a
    // link reports success without opening anything, so a press of the send button goes through
    // without a mail program.
    DesktopActions desktop = DesktopActions::none();
    desktop.openUrl = [](const QUrl &) {
        return true;
    };
    desktop.mailApp = [hasMailApp]() -> std::optional<platform::MailApps::App> {
        // No value stands for a computer without a mail app.
        if (!hasMailApp)
            return std::nullopt;
        return platform::MailApps::App { "thunderbird", "Thunderbird" };
    };
    return desktop;
}

const QString kVersions = QStringLiteral("Disk Sorvik 0.1.0 (1) · Debian GNU/Linux 12 (bookworm) · ThinkPad X1 Carbon");

// Adds a feedback sheet without an app or a readiness check, since it needs no engine. `act` may
// be empty and otherwise brings the sheet into its state right after it is made.
void addFeedback(RenderList &list, const QString &state, bool hasMailApp, std::function<void(FeedbackSheet &)> act)
{
    list.add(QStringLiteral("window"), QStringLiteral("sheet-feedback-") + state, [=](RenderContext &) {
        auto *sheet = new FeedbackSheet(kVersions, mailDesktop(hasMailApp));
        // Takes the sheet's delayed work and drops it, so whatever was meant to happen later does
        // not, and the state after a click lasts for the picture.
        sheet->setDelay([](std::chrono::milliseconds, std::function<void()>) {});
        if (act)
            act(*sheet);
        return sheet;
    });
}

void addSheets(RenderList &list)
{
    const auto typed = [](FeedbackSheet &sheet) {
        sheet.editor()->setPlainText(QStringLiteral("The scan of my home folder is quick, thank you! Could the "
                                                    "Duplicates page keep the newest copy by default?"));
    };
    addFeedback(list, QStringLiteral("empty"), true, {});
    addFeedback(list, QStringLiteral("compose"), true, typed);
    // `typed` is captured by copy because this runs when the sheet is made, after addSheets has
    // returned. The box is cleared after the text is in.
    addFeedback(list, QStringLiteral("without-versions"), true, [typed](FeedbackSheet &sheet) {
        typed(sheet);
        sheet.includeVersions()->setChecked(false);
    });
    addFeedback(list, QStringLiteral("no-mail-app"), false, typed);
    // The text is typed before the click, so there is a message to copy.
    addFeedback(list, QStringLiteral("copied"), false, [typed](FeedbackSheet &sheet) {
        typed(sheet);
        sheet.copyMessageButton()->click();
    });
    addFeedback(list, QStringLiteral("sent"), true, [typed](FeedbackSheet &sheet) {
        typed(sheet);
        sheet.sendButton()->click();
    });

    // Holds what the access sheets have in common. The list can be captured by reference here
    // because this lambda is used only within addSheets; what it hands to addPreview is copied.
    const auto access = [&list](const QString &state, FixtureEngine::Answers answers,
                                std::function<void(FixtureApp &)> act, std::function<bool(FixtureApp &)> settled) {
        addPreview(
            list, QStringLiteral("window"), QStringLiteral("sheet-access-") + state, answers, act, settled,
            [](FixtureApp &app) -> QWidget * {
                static const DesktopActions none = DesktopActions::none();
                auto *sheet = new AccessSheet(app.model.access(), none, {});
                // Turns the sheet into a plain child widget, so that it sits inside the frame
                // instead of opening as a window of its own.
                sheet->setWindowFlags(Qt::Widget);
                return sheet;
            },
            AccessSheet::kWidth);
    };
    access(
        QStringLiteral("request"), { { "access", kNotGranted } }, [](FixtureApp &app) { app.model.access().check(); },
        [](FixtureApp &app) { return app.model.access().status() == AccessStatus::notGranted; });
    access(
        QStringLiteral("relaunch"), { { "access", kNotGranted } },
        [](FixtureApp &app) {
            // Access is expected but the reply still says not granted, and that together leads to
            // the advice to relaunch. The expectation has to be set before the recheck.
            app.model.access().expectGrant();
            // The function passed in finishes at once, so the recheck does not wait for anything
            // outside the render.
            app.model.access().recheckWhenActive([](AccessStore::Done finished) { finished(); });
        },
        [](FixtureApp &app) { return app.model.access().needsRelaunch(); });
    access(
        QStringLiteral("granted"), { { "access", kGranted } }, [](FixtureApp &app) { app.model.access().check(); },
        [](FixtureApp &app) { return app.model.access().status() == AccessStatus::granted; });

    list.add(QStringLiteral("window"), QStringLiteral("acknowledgements"),
             [](RenderContext &) { return new AcknowledgementsWindow; });
}

// ---- menus -----------------------------------------------------------------------------------------

void addMenus(RenderList &list)
{
    // The name becomes part of the render's state, so "app" is filed as menu-app.
    const std::pair<const char *, MenuShot::Menu> menus[] = {
        { "app", MenuShot::Menu::app },
        { "view", MenuShot::Menu::view },
        { "scan", MenuShot::Menu::scan },
        { "help", MenuShot::Menu::help },
    };
    for (const auto &[name, menu] : menus) {
        // The menu is captured by value, as the loop has moved on by the time the list calls this.
        // capture() doubles as the readiness check: it takes the picture in the call that first
        // returns true.
        list.add(
            QStringLiteral("window"), QStringLiteral("menu-") + QLatin1String(name),
            [menu](RenderContext &context) { return new MenuShot(context, menu); },
            [](QWidget *shot) { return static_cast<MenuShot *>(shot)->capture(); });
    }
}

} // namespace

void settingsRenders(RenderList &list)
{
    addPage(list);
    addMonitor(list, QStringLiteral("on"), MonitorStatus::enabled, true);
    addMonitor(list, QStringLiteral("item-hidden"), MonitorStatus::enabled, true, std::nullopt, true);
    addMonitor(list, QStringLiteral("off"), MonitorStatus::notRegistered, false);
    // The switch is turned on, but approval is still required and the write failed, so the row has
    // both a held status and a reason to show.
    addMonitor(list, QStringLiteral("held-off"), MonitorStatus::requiresApproval, true,
               "The autostart entry could not be written: Read-only file system");
    addMonitor(list, QStringLiteral("unsupported"), MonitorStatus::unsupported, std::nullopt);
    addHelper(list, QStringLiteral("not-installed"), HelperStatus::notRegistered);
    addHelper(list, QStringLiteral("allowed"), HelperStatus::enabled);
    // The text given as the refusal is the command to be shown when the helper cannot be removed
    // from the app.
    addHelper(list, QStringLiteral("removal-refused"), HelperStatus::enabled,
              "pkexec systemctl disable --now disk-sorvik-helper.socket");
    addHelper(list, QStringLiteral("unsupported"), HelperStatus::unsupported);
    addPrivacy(list, QStringLiteral("checking"), {}, AccessStatus::unknown);
    addPrivacy(list, QStringLiteral("off"), { { "access", kNotGranted } }, AccessStatus::notGranted);
    // The one privacy render that also waits for the saved scan, because the unread folders come
    // from its report.
    addPrivacy(list, QStringLiteral("on-unread"), { { "access", kGranted }, { "report", kUnreadReport } },
               AccessStatus::granted, true);
    addUpdateStates(list);
    addSheets(list);
    addMenus(list);
}

} // namespace sorvik::render
