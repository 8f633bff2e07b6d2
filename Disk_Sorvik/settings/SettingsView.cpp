/*
 * Assembles the settings page from sections in a scrolling column and keeps the states behind it
 * fresh. The constructor builds everything once: the about block first, then the sections, each
 * given the stores it works on from m_sources. After that the rows update themselves from their
 * stores' signals. The page's own part is to ask the stores to look again when it is shown or the
 * app becomes active, since the desktop's settings can change outside the app.
 */
#include "Disk_Sorvik/settings/SettingsView.h"

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/settings/AccessRow.h"
#include "Disk_Sorvik/settings/AdministratorTaskRows.h"
#include "Disk_Sorvik/settings/MenuBarRows.h"
#include "Disk_Sorvik/settings/MonitorRows.h"
#include "Disk_Sorvik/settings/SettingsSection.h"
#include "Disk_Sorvik/settings/UpdatesSection.h"
#include "SorvikKit/channel/SorvikKit.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/monitor/MenuBarStore.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikKit/shell/FeedbackCenter.h"
#include "SorvikUI/appearance/AppAppearance.h"
#include "SorvikUI/appearance/AppearancePicker.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/TextLabel.h"
#include "shared/core/ProductVersion.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kMargin = 20;
constexpr int kSectionSpacing = 22;
constexpr int kIconSize = 52;
constexpr int kAboutSpacing = 14;

// The picker with room above and below it.
QWidget *padded(QWidget *content, int vertical)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, vertical, 0, vertical);
    layout->addWidget(content, 0, Qt::AlignLeft);
    return box;
}

} // namespace

// The sources are moved into the member first, because aboutBlock() and addSections() read them
// from there. The rows keep references to the stores, so these must outlive the page.
SettingsView::SettingsView(Sources sources, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("settingsPage"));
    setAccessibleName(tr("Settings"));
    auto *scroll = new PageScroll(tr("Settings"));
    auto *page = new QWidget;
    // Wider windows keep the column at its width, in the middle.
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_column = new QWidget;
    m_column->setMaximumWidth(kMaximumWidth);
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    column->addWidget(new SettingsSection({}, aboutBlock()));
    addSections(column);
    // Takes up the spare height of a tall window, so the sections stay together at the top.
    column->addStretch(1);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(&m_sources.activation, &AppActivation::becameActive, this, &SettingsView::becameActive);
}

QString SettingsView::versionLine(const QString &version, const QString &build)
{
    const QString shown = version.isEmpty() ? QStringLiteral("?") : version;
    if (build.isEmpty() || build == shown)
        return tr("Version %1").arg(shown);
    return tr("Version %1 (%2)").arg(shown, build);
}

QWidget *SettingsView::aboutBlock()
{
    auto *about = new QWidget;
    auto *row = new QHBoxLayout(about);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(kAboutSpacing);
    auto *icon = new QLabel;
    // Rendered for the screen's pixel ratio so that it stays sharp: at a ratio of 2, the 52 by 52
    // icon is drawn from 104 by 104 pixels.
    icon->setPixmap(QIcon(QStringLiteral(":/sorvik/app/com.qetra.DiskSorvik.svg"))
                        .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget((new TextLabel(tr("Disk Sorvik"), TextStyle::title3))->semibold());
    auto *version = (new TextLabel(versionLine(qtText(ProductVersion::shortVersion()), qtText(ProductVersion::build())),
                                   TextStyle::subheadline, TextLabel::Tone::secondary))
                        ->selectable();
    version->setObjectName(QStringLiteral("versionLine"));
    names->addWidget(version);
    row->addLayout(names, 1);
    m_sendFeedback = new BorderedButton(tr("Send Feedback…"));
    m_sendFeedback->setObjectName(QStringLiteral("sendFeedback"));
    // The click only sets a state in the feedback center; the page itself opens nothing.
    connect(m_sendFeedback, &QPushButton::clicked, this, [this] { m_sources.feedback.setPresented(true); });
    row->addWidget(m_sendFeedback);
    return about;
}

// The order of the calls is the order on the page. Each section takes its rows as content and
// becomes their parent through the layout.
void SettingsView::addSections(QLayout *into)
{
    m_picker = new AppearancePicker(m_sources.appearance.current());
    connect(m_picker, &AppearancePicker::picked, this,
            [this](AppAppearance::Choice choice) { m_sources.appearance.apply(choice); });
    into->addWidget(new SettingsSection(tr("Appearance"), padded(m_picker, 6)));
    into->addWidget(
        new SettingsSection(tr("Background Monitor"), new MonitorRows(m_sources.monitor, m_sources.desktop)));
    // The tray rows get the monitor store as well, since their controls are enabled only while the
    // monitor is on.
    into->addWidget(new SettingsSection(tr("Tray Icon"), new MenuBarRows(m_sources.monitor, m_sources.menuBar)));
    into->addWidget(new SettingsSection(tr("Administrator Tasks"), new AdministratorTaskRows(m_sources.maintenance)));
    into->addWidget(
        new SettingsSection(tr("Updates"), new UpdatesSection(m_sources.updates, m_sources.jobs, m_sources.desktop)));
    // The host is filled in from a constant, so the translated sentence need not change with it.
    const QString footer = tr("Your files and scan results never leave this computer. It contacts %1 only to check "
                              "for updates.")
                               .arg(qtText(SorvikKit::kSiteHost));
    into->addWidget(
        new SettingsSection(tr("Privacy"), new AccessRow(m_sources.access, m_sources.scan, m_sources.desktop), footer));
}

// Runs each time the page comes into view, so a change made while another page was open shows up.
// The answers arrive through the stores' signals, not as results here.
void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_sources.monitor.refresh();
    m_sources.maintenance.refreshHelperStatus();
    m_sources.access.check();
}

// Covers the return from another program, such as the desktop's settings, when the page may have
// stayed visible and gets no show event. Unlike showEvent(), it also reloads the menu bar
// settings. It does not check whether the page is visible, so the stores are refreshed on
// activation in either case.
void SettingsView::becameActive()
{
    m_sources.monitor.refresh();
    m_sources.menuBar.reload();
    m_sources.maintenance.refreshHelperStatus();
    m_sources.access.check();
}

} // namespace sorvik

#include "moc_SettingsView.cpp"
