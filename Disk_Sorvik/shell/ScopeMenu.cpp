/*
 * Shows the scan store's scope on a toolbar button and offers three ways to change it. The menu's
 * actions only write to the store; the button's title and icon change when the store's
 * scopeChanged signal comes back to refresh(). The folder chooser is static and needs only the
 * store, so it also works without this button.
 */
#include "Disk_Sorvik/shell/ScopeMenu.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/ButtonText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/PathText.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>

namespace sorvik {
namespace {

// In the text colour of the look in force, as the title beside it.
QIcon symbolIcon(std::string_view symbol, const QWidget *widget)
{
    // The colour is fixed when the icon is made, so icons have to be made again when the palette
    // changes; changeEvent() sees to that.
    return Icons::tintedIcon(symbol, Theme::ink.resolve(widget));
}

} // namespace

ScopeMenu::ScopeMenu(ScanStore &scan, JobCenter &jobs, std::string volumeName, QWidget *parent)
    : PullDownButton(parent)
    , m_scan(scan)
    , m_jobs(jobs)
    , m_volumeName(std::move(volumeName))
    , m_homeFolder(ScanScope::homeDirectory())
{
    setObjectName(QStringLiteral("scopeMenu"));
    setToolTip(tr("Choose what to scan"));
    setAutoRaise(true);

    auto *menu = new QMenu(this);
    m_drive = menu->addAction(buttonText(qtText(PathText::shown(m_volumeName))));
    m_home = menu->addAction(tr("Home"));
    menu->addSeparator();
    m_choose = menu->addAction(tr("Choose Folder…"));
    setMenu(menu);

    connect(m_drive, &QAction::triggered, this, [this] { m_scan.select(ScanScope::drive(), false); });
    connect(m_home, &QAction::triggered, this, [this] { m_scan.select(ScanScope::home(), false); });
    connect(m_choose, &QAction::triggered, this, [this] { chooseFolder(m_scan); });
    connect(&m_scan, &ScanStore::scopeChanged, this, &ScopeMenu::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &ScopeMenu::refresh);
    refresh();
}

void ScopeMenu::refresh()
{
    // Runs for a new scope, for a change in the running jobs and for a new palette, and sets
    // everything each time, so it does not matter which of them called it.
    const ScanScope &scope = m_scan.scope();
    const std::string title = scope.title(m_homeFolder, m_volumeName);
    // A folder's name on one line, with what would hide or move text written out.
    const QString shown = qtText(PathText::shown(title));
    // Only the label goes through buttonText(); the accessible name takes the text as it is.
    setText(buttonText(shown));
    setAccessibleName(shown);
    setIcon(symbolIcon(scope.symbolFor(title), this));
    m_drive->setIcon(symbolIcon("internaldrive", this));
    m_home->setIcon(symbolIcon("house", this));
    setEnabled(m_jobs.isIdle());
}

void ScopeMenu::changeEvent(QEvent *event)
{
    // m_drive is null until the constructor has built the menu, and refresh() uses the menu's
    // actions, so an earlier palette change is left to the constructor's own refresh().
    if (event->type() == QEvent::PaletteChange && m_drive)
        refresh();
    PullDownButton::changeEvent(event);
}

QFileDialog *ScopeMenu::chooseFolder(ScanStore &scan)
{
    // The dialog has no parent to delete it, so WA_DeleteOnClose does. A caller that keeps the
    // returned pointer must expect it to dangle once the dialog is closed.
    auto *dialog = new QFileDialog(nullptr, tr("Choose a folder to scan."));
    dialog->setObjectName(QStringLiteral("chooseFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    // The dialog stays open after this function returns and may outlast the store, so the handler
    // holds a guarded pointer and does nothing once the store is gone.
    QPointer<ScanStore> store(&scan);
    connect(dialog, &QFileDialog::fileSelected, dialog, [store](const QString &folder) {
        if (store && !folder.isEmpty())
            store->select(ScanScope::forFolder(QFile::encodeName(folder).toStdString()), false);
    });
    dialog->show();
    return dialog;
}

} // namespace sorvik

#include "moc_ScopeMenu.cpp"
