/*
 * Lets the user choose, app by app, which leftovers go along with the app, and hands the choices
 * to the cleanup store in one call. m_choices holds the truth about ticks, and m_sections holds
 * the widgets at the same indexes; a click changes a choice, and refresh() then writes all choices
 * back to the widgets. While the sheet is visible, a timer has the running apps looked up in the
 * background, and an open app blocks the Uninstall button. The sheet closes as accepted only when
 * the store takes the request.
 */
#include "Disk_Sorvik/apps/UninstallSheet.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikUI/controls/ButtonText.h"
#include "SorvikUI/controls/ElidedLabel.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/AppIcons.h"
#include "SorvikUI/files/Background.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace sorvik {
namespace {

constexpr int kIconSide = 32;

QString bytes(std::uint64_t count)
{
    return qtText(Format::bytes(count));
}

QLabel *pathLabel(const std::string &path, QWidget *parent)
{
    // Cutting in the middle keeps both the start of the path and its last part in view.
    auto *label = new ElidedLabel(Qt::ElideMiddle, parent);
    label->setObjectName(QStringLiteral("sheet.path"));
    label->setText(qtText(PathText::shown(path)));
    label->setToolTip(label->text());
    label->setFont(Typography::font(TextStyle::callout));
    AppsLabels::secondary(label);
    return label;
}

QHBoxLayout *line(QWidget *left, QWidget *right, int spacing = 8)
{
    // The stretch pushes the right widget to the edge, and the fixed 8 keeps a gap when the left
    // one needs all the room.
    auto *row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addWidget(left);
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(right);
    return row;
}

} // namespace

// The widgets of one app's section that change after it was built.
struct UninstallSheet::Section
{
    // The widgets belong to their Qt parents; the section only points to them.
    QLabel *icon = nullptr;
    QWidget *open = nullptr; // "<name> is open." with its Quit button
    std::vector<QCheckBox *> boxes; // one per leftover, in list order
    // refresh() pairs notes[j] and boxes[j] with leftovers[j], so all three need the same order
    // and length.
    std::vector<QLabel *> notes;
};

UninstallSheet::UninstallSheet(std::vector<AppDetails> details, CleanupStore &cleanup, JobCenter &jobs,
                               std::shared_ptr<RunningApps> running, QWidget *parent)
    : QDialog(parent)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_running(std::move(running))
    , m_icons(new AppIcons(this))
{
    // The choices come first because the title and every section are made from them. No app is
    // added or removed later, so an index stays good for the life of the sheet.
    for (auto &appDetails : details)
        m_choices.emplace_back(std::move(appDetails));
    setObjectName(QStringLiteral("apps.uninstallSheet"));
    setAccessibleName(title());
    setWindowTitle(title());
    setMinimumSize(520, 460);

    QLabel *heading = AppsLabels::make(tr("Choose What to Remove"), TextStyle::title2, AppsLabels::Tone::primary, this,
                                       QStringLiteral("sheet.heading"));
    heading->setFont(AppsLabels::font(TextStyle::title2, QFont::DemiBold));

    auto *scroll = new PageScroll(heading->text(), this);
    auto *list = new QWidget(scroll);
    auto *sections = new QVBoxLayout(list);
    sections->setContentsMargins(0, 0, 8, 0);
    sections->setSpacing(18);
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        // Dividers stand only between sections: three apps get two.
        if (i > 0)
            sections->addWidget(AppsLabels::divider(list));
        sections->addWidget(buildSection(i, list));
    }
    // The stretch gathers the spare height at the bottom, so a short list stays at the top.
    sections->addStretch(1);
    scroll->setWidget(list);

    m_frees = AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::primary, this, QStringLiteral("sheet.frees"));
    m_refusal = AppsLabels::make(tr("Finish the running task first."), TextStyle::callout, AppsLabels::Tone::secondary,
                                 this, QStringLiteral("sheet.refusal"));
    m_refusal->hide();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("sheet.cancel"));
    // Return cancels: removing apps takes a deliberate click.
    m_cancel->setDefault(true);
    m_uninstall = new QPushButton(this);
    m_uninstall->setObjectName(QStringLiteral("sheet.uninstall"));
    // In a dialog a focused push button takes Return by default. Without this, tabbing to
    // Uninstall and pressing Return would start the removal; now Return goes on to Cancel.
    m_uninstall->setAutoDefault(false);
    for (QPushButton *button : { m_cancel, m_uninstall })
        PointerCursor::apply(button);
    tintUninstall();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_uninstall, &QPushButton::clicked, this, &UninstallSheet::uninstall);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_refusal);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_uninstall);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(scroll, 1);
    column->addWidget(m_frees);
    column->addLayout(buttons);

    // Only the interval is set here; showEvent() starts the timer.
    m_recheck.setInterval(kRecheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &UninstallSheet::refreshRunning);
    connect(&m_jobs, &JobCenter::runningChanged, this, &UninstallSheet::refresh);
    // An icon may turn up after its section was drawn. The signal's arguments aren't used, so
    // every section asks for its icon again.
    connect(m_icons, &AppIcons::found, this, [this] {
        for (std::size_t i = 0; i < m_choices.size(); ++i) {
            const InstalledApp &app = m_choices[i].details.app;
            m_sections[i]->icon->setPixmap(m_icons->icon(qtText(app.path.display), qtText(app.bundleId.value_or("")))
                                               .pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
        }
    });
    // Every section must exist by now, since refresh() reaches into m_sections for each choice.
    refresh();
}

// Defined here because Section is complete only in this file, and destroying the sections needs
// the complete type.
UninstallSheet::~UninstallSheet() = default;

QString UninstallSheet::title() const
{
    // One app is named, several are counted: three give "Uninstall 3 Apps".
    if (m_choices.size() == 1)
        return tr("Uninstall %1").arg(AppsLabels::appName(m_choices.front().details.app.name));
    return tr("Uninstall %1 Apps").arg(m_choices.size());
}

std::uint64_t UninstallSheet::removedBytes() const
{
    std::uint64_t total = 0;
    for (const auto &choice : m_choices)
        total = saturatingAdd(total, choice.selectedBytes());
    return total;
}

QWidget *UninstallSheet::buildSection(std::size_t index, QWidget *parent)
{
    const InstalledApp &app = m_choices[index].details.app;
    auto section = std::make_unique<Section>();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sheet.section"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    section->icon = new QLabel(box);
    section->icon->setFixedSize(kIconSide, kIconSide);
    // The pixmap is asked for in the screen's own density: a side of 32 at a ratio of 2 is drawn
    // from 64 pixels and stays sharp.
    section->icon->setPixmap(m_icons->icon(qtText(app.path.display), qtText(app.bundleId.value_or("")))
                                 .pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    QLabel *name = AppsLabels::make(AppsLabels::appName(app.name), TextStyle::headline, AppsLabels::Tone::primary, box,
                                    QStringLiteral("sheet.name"));
    name->setFont(AppsLabels::font(TextStyle::headline, QFont::DemiBold));
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(section->icon);
    header->addLayout(line(name,
                           AppsLabels::make(bytes(app.totalBytes), TextStyle::body, AppsLabels::Tone::primary, box,
                                            QStringLiteral("sheet.total"))),
                      1);
    column->addLayout(header);

    section->open = new QWidget(box);
    section->open->setObjectName(QStringLiteral("sheet.open"));
    auto *quit = new QPushButton(buttonText(tr("Quit %1").arg(AppsLabels::appName(app.name))), section->open);
    quit->setObjectName(QStringLiteral("sheet.quit"));
    PointerCursor::apply(quit);
    // The id is copied, so the button doesn't depend on the choice, which a tick replaces. An app
    // without an id gives an empty text here, but its row never shows, since refresh() wants an id
    // for that.
    connect(quit, &QPushButton::clicked, this, [this, id = app.bundleId.value_or("")] { this->quit(id); });
    auto *openRow = line(AppsLabels::make(tr("%1 is open.").arg(AppsLabels::appName(app.name)), TextStyle::body,
                                          AppsLabels::Tone::primary, section->open, QStringLiteral("sheet.openText")),
                         quit);
    openRow->setContentsMargins(0, 0, 0, 0);
    section->open->setLayout(openRow);
    // The row stays hidden until a check has found the app running.
    section->open->hide();
    column->addWidget(section->open);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(9);
    auto *appRow = new QVBoxLayout;
    appRow->setSpacing(3);
    appRow->addLayout(line(AppsLabels::make(tr("%1 app").arg(AppsLabels::appName(app.name)), TextStyle::body,
                                            AppsLabels::Tone::primary, box, QStringLiteral("sheet.appName")),
                           AppsLabels::make(bytes(app.allocatedBytes), TextStyle::body, AppsLabels::Tone::primary, box,
                                            QStringLiteral("sheet.appSize"))));
    appRow->addWidget(AppsLabels::make(tr("Always removed"), TextStyle::callout, AppsLabels::Tone::secondary, box));
    appRow->addWidget(pathLabel(app.path.display, box));
    rows->addLayout(appRow);
    // The section has to be in m_sections before the leftover rows are built, because
    // leftoverRow() adds its box and note there. It lands at the right index only because the
    // constructor builds the sections in order.
    m_sections.push_back(std::move(section));
    for (const auto &leftover : m_choices[index].details.leftovers)
        rows->addWidget(leftoverRow(index, leftover, box));
    column->addLayout(rows);
    return box;
}

QWidget *UninstallSheet::leftoverRow(std::size_t choice, const Leftover &leftover, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sheet.leftover"));
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto *box = new QCheckBox(qtText(leftover.location), row);
    box->setObjectName(QStringLiteral("sheet.box"));
    // The first state is set before the signal is connected. Otherwise a ticked box would call
    // setTicked(), and its refresh() would run over sections that are only half built.
    box->setChecked(m_choices[choice].isTicked(leftover));
    box->setEnabled(leftover.isSelectable());
    // Read as what the row shows beside the box: the place and its size, then where it is.
    box->setAccessibleName(QStringLiteral("%1, %2").arg(box->text(), bytes(leftover.allocatedBytes)));
    box->setAccessibleDescription(qtText(PathText::shown(leftover.path.display)));
    // Every change of the box counts, not only clicks: assistive technologies toggle it without one, and
    // what the box shows is what gets removed.
    connect(box, &QCheckBox::toggled, this, [this, choice, leftover](bool on) { setTicked(choice, leftover, on); });
    lines->addLayout(line(box,
                          AppsLabels::make(bytes(leftover.allocatedBytes), TextStyle::body, AppsLabels::Tone::primary,
                                           row, QStringLiteral("sheet.leftoverSize")),
                          10));
    // The note starts empty; refresh() picks its text by whether the leftover is ticked.
    QLabel *note =
        AppsLabels::make({}, TextStyle::callout, AppsLabels::Tone::secondary, row, QStringLiteral("sheet.note"));
    note->setWordWrap(true);
    lines->addWidget(note);
    lines->addWidget(pathLabel(leftover.path.display, row));
    // Box and note are added together, once per leftover, which keeps their indexes in step.
    m_sections[choice]->boxes.push_back(box);
    m_sections[choice]->notes.push_back(note);
    return row;
}

QList<QCheckBox *> UninstallSheet::boxes(std::size_t choice) const
{
    return { m_sections[choice]->boxes.begin(), m_sections[choice]->boxes.end() };
}

void UninstallSheet::setTicked(std::size_t choice, const Leftover &leftover, bool on)
{
    // toggling() flips the state, so it is called only when the wanted state differs: "on" for a
    // leftover already ticked changes nothing. The leftover passed in by the box is a copy of its
    // own and survives the replacement of the choice it came from. The refresh comes in either
    // case, so the box ends up showing what the choice holds.
    if (m_choices[choice].isTicked(leftover) != on)
        m_choices[choice] = m_choices[choice].toggling(leftover);
    refresh();
}

void UninstallSheet::refresh()
{
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        const UninstallChoice &choice = m_choices[i];
        Section &section = *m_sections[i];
        const auto &bundleId = choice.details.app.bundleId;
        // An app without a bundle id can't be matched to the running ones and is never shown as
        // open.
        section.open->setVisible(bundleId && m_runningIDs.contains(*bundleId));
        for (std::size_t j = 0; j < choice.details.leftovers.size(); ++j) {
            const Leftover &leftover = choice.details.leftovers[j];
            const bool ticked = choice.isTicked(leftover);
            // Without the blocker a box changed here would emit toggled, and setTicked() would
            // start another refresh() in the middle of this loop.
            const QSignalBlocker quiet(section.boxes[j]);
            section.boxes[j]->setChecked(ticked);
            // A leftover left out for a reason says why; one the user ticks says what it is.
            const auto caution = leftover.caution();
            // Ticked gives the evidence, unticked with a caution gives the caution, and unticked
            // without one gives the evidence again.
            section.notes[j]->setText(qtText(ticked || !caution ? leftover.evidence : *caution));
        }
    }
    const QString size = bytes(removedBytes());
    m_frees->setText(tr("Frees about %1.").arg(size));
    m_uninstall->setText(buttonText(QStringLiteral("%1 (%2)").arg(title(), size)));
    // One open app is enough to hold back the whole uninstall. The button comes back when the last
    // one has gone and no job runs.
    m_uninstall->setEnabled(m_runningIDs.empty() && m_jobs.isIdle());
}

AppProcesses::App UninstallSheet::processApp(const InstalledApp &app) const
{
    // A lossy display text differs from the real path and could not match it, so it is left empty
    // and the bundle id has to do.
    return { app.path.lossy ? std::string() : app.path.display, app.bundleId };
}

void UninstallSheet::refreshRunning()
{
    // One check runs at a time: a timer tick that comes during a slow one is dropped, and the next
    // tick asks again. Without a checker no app is ever marked as open.
    if (m_checking || !m_running)
        return;
    std::vector<AppProcesses::App> apps;
    for (const auto &choice : m_choices) {
        if (choice.details.app.bundleId)
            apps.push_back(processApp(choice.details.app));
    }
    // With nothing to look up, the answer is known at once and no background work is started.
    if (apps.empty())
        return setRunning({});
    m_checking = true;
    // The background part holds the shared checker and a copy of the apps but not the sheet, so it
    // touches no widget. The sheet is changed only in the second function, which also lets the
    // next check start.
    runInBackground<std::set<std::string>, UninstallSheet>(
        this, [running = m_running, apps] { return running->running(apps); },
        [](UninstallSheet &sheet, std::set<std::string> ids) {
            sheet.m_checking = false;
            sheet.setRunning(std::move(ids));
        });
}

void UninstallSheet::setRunning(std::set<std::string> ids)
{
    // Most checks find the same apps as before, and then there is nothing to redraw.
    if (ids == m_runningIDs)
        return;
    m_runningIDs = std::move(ids);
    refresh();
}

void UninstallSheet::quit(const std::string &bundleId)
{
    for (const auto &choice : m_choices) {
        const InstalledApp &app = choice.details.app;
        // An app without an id never equals the given one, not even an empty one, so it is passed
        // over.
        if (!m_running || app.bundleId != bundleId)
            continue;
        // The true only fills the place of a result and is ignored. Asking is not the same as
        // having quit: an app that takes its time is still found by the check that follows, and a
        // later timer tick notices when it has gone.
        runInBackground<bool, UninstallSheet>(
            this,
            [running = m_running, target = processApp(app)] {
                running->quit(target);
                return true;
            },
            [](UninstallSheet &sheet, bool) { sheet.refreshRunning(); });
        // One request is enough, so the search ends at the first app with this id.
        return;
    }
}

void UninstallSheet::uninstall()
{
    std::vector<CleanupStore::AppRemoval> removals;
    // Each app goes in, even one with no leftover ticked: its target names the app, and the paths
    // come from its choice.
    for (const auto &choice : m_choices)
        removals.push_back({ AppsStore::target(choice.details.app), choice.paths() });
    // The sheet closes only if the store accepts the whole list.
    if (m_cleanup.uninstall(std::move(removals)))
        return accept();
    // Another deletion or long job got there first; the choices stay as they are.
    m_refusal->show();
}

void UninstallSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first check is made at once, so that an open app shows without waiting for the first
    // tick.
    refreshRunning();
    m_recheck.start();
}

void UninstallSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A palette change can arrive before the constructor has made the button, hence the check for
    // it.
    if (event->type() == QEvent::PaletteChange && m_uninstall)
        tintUninstall();
}

void UninstallSheet::tintUninstall()
{
    // The button that removes apps reads as destructive, in the red of the look the sheet has now.
    QPalette red = m_uninstall->palette();
    const QColor color = Theme::chipText(ChipTone::bad).resolve(lookOf(palette()));
    // A colour set by hand no longer follows the sheet's palette, which is why each change of look
    // comes through here. If the red is already right, the palette is left as it is.
    if (red.color(QPalette::Active, QPalette::ButtonText) == color)
        return;
    // Disabled, it greys out like any button: a red label would read as ready to press.
    red.setColor(QPalette::Active, QPalette::ButtonText, color);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    m_uninstall->setPalette(red);
}

void UninstallSheet::hideEvent(QHideEvent *event)
{
    // A hidden sheet needs no more checks. One already under way may still deliver its answer.
    m_recheck.stop();
    QDialog::hideEvent(event);
}

} // namespace sorvik

#include "moc_UninstallSheet.cpp"
