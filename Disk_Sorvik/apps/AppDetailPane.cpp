/*
 * Shows one installed app beside the list: its icon, name, version and path, the actions on it,
 * and the space its data takes. show() stores the app and its details and rebuilds the data rows
 * when new details come in; refresh() then sets every other widget from the stored values. Changes
 * in the store, the running jobs and the found icons call refresh() too, so it must stay cheap to
 * repeat and right in any order of arrival.
 */
#include "Disk_Sorvik/apps/AppDetailPane.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/apps/PathField.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/apps/LocationGroup.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/ElidedLabel.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/files/AppIcons.h"
#include "SorvikUI/files/FileActions.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace sorvik {
namespace {

constexpr int kIconSide = 64;

// One line with a title and a byte count. The title takes all the spare width, which pushes the
// size to the right edge, so the sizes of all rows line up.
QWidget *sizeRow(const QString &title, std::uint64_t bytes, QFont font, QWidget *parent, const QString &objectName)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *name =
        AppsLabels::make(title, TextStyle::body, AppsLabels::Tone::primary, row, QStringLiteral("row.title"));
    name->setFont(font);
    layout->addWidget(name, 1);
    layout->addWidget(AppsLabels::make(qtText(Format::bytes(bytes)), TextStyle::body, AppsLabels::Tone::primary, row,
                                       QStringLiteral("row.size")));
    return row;
}

} // namespace

AppDetailPane::AppDetailPane(AppsStore &apps, JobCenter &jobs, std::function<void()> uninstall, QWidget *parent)
    : QWidget(parent)
    , m_apps(apps)
    , m_jobs(jobs)
    , m_uninstallAction(std::move(uninstall))
    , m_icons(new AppIcons(this))
    , m_pages(new QStackedWidget(this))
    , m_placeholder(AppsLabels::make(tr("Select an app to see its data."), TextStyle::body, AppsLabels::Tone::secondary,
                                     this, QStringLiteral("detail.placeholder")))
{
    setObjectName(QStringLiteral("apps.detail"));
    setAccessibleName(tr("App details"));
    setMinimumWidth(260);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    // The order of these two pages matters: refresh() selects them by index, 0 for the placeholder
    // and 1 for the content.
    m_pages->addWidget(m_placeholder);
    m_pages->addWidget(buildContent());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(&m_apps, &AppsStore::detailsChanged, this, &AppDetailPane::refresh);
    connect(&m_jobs, &JobCenter::runningChanged, this, &AppDetailPane::refresh);
    // An icon may be found after it was first asked for; refresh() then asks again and gets the
    // found one.
    connect(m_icons, &AppIcons::found, this, &AppDetailPane::refresh);
    // No app is set yet, so this first call selects the placeholder page.
    refresh();
}

// Creates the widgets of the content page once, with empty texts; refresh() and fillData() give
// them their values. It has to run before the first refresh() that has an app, which uses these
// pointers without checking them.
QWidget *AppDetailPane::buildContent()
{
    auto *scroll = new PageScroll(tr("Apps"), this);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);

    m_icon = new QLabel(content);
    m_icon->setFixedSize(kIconSide, kIconSide);
    m_name = AppsLabels::make({}, TextStyle::title2, AppsLabels::Tone::primary, content, QStringLiteral("detail.name"));
    m_name->setWordWrap(true);
    m_version =
        AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, content, QStringLiteral("detail.version"));
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    names->addStretch(1);
    names->addWidget(m_name);
    names->addWidget(m_version);
    names->addStretch(1);
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    header->addLayout(names, 1);

    m_path = new PathField(content);
    m_copy = new CopyButton(tr("Copy Path"), {}, content);
    m_copy->setObjectName(QStringLiteral("detail.copy"));
    // The menu entries belong to the pane and repeat what the buttons offer, so each pair has to
    // be shown, hidden and changed together.
    auto *copyAction = new QAction(tr("Copy Path"), this);
    connect(copyAction, &QAction::triggered, this, &AppDetailPane::copyPath);
    m_revealAction = new QAction(tr("Show in Files"), this);
    connect(m_revealAction, &QAction::triggered, this, &AppDetailPane::revealPath);
    m_path->setMenuActions({ copyAction, m_revealAction });
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(6);
    pathRow->addWidget(m_path, 0, Qt::AlignTop);
    pathRow->addWidget(m_copy, 0, Qt::AlignTop);
    pathRow->addStretch(1);

    m_showInFiles = new BorderedButton(tr("Show in Files"), content);
    m_showInFiles->setObjectName(QStringLiteral("detail.showInFiles"));
    PointerCursor::apply(m_showInFiles);
    connect(m_showInFiles, &QPushButton::clicked, this, &AppDetailPane::revealPath);
    m_uninstall = new ProminentButton(tr("Uninstall…"), content);
    m_uninstall->setObjectName(QStringLiteral("detail.uninstall"));
    connect(m_uninstall, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a pane made without an uninstall action
        // ignores the click.
        if (m_uninstallAction)
            m_uninstallAction();
    });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_showInFiles);
    buttons->addWidget(m_uninstall);
    buttons->addStretch(1);
    auto *pathAndButtons = new QVBoxLayout;
    pathAndButtons->setSpacing(8);
    pathAndButtons->addLayout(pathRow);
    pathAndButtons->addLayout(buttons);

    m_failure =
        AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, content, QStringLiteral("detail.failure"));
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_busy = new Spinner(Spinner::kSmall, content);
    m_data = new QWidget(content);
    m_data->setObjectName(QStringLiteral("detail.data"));
    // Left empty here; fillData() puts the rows in and takes them out again.
    m_dataRows = new QVBoxLayout(m_data);
    m_dataRows->setContentsMargins(0, 0, 0, 0);
    m_dataRows->setSpacing(12);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(pathAndButtons);
    column->addWidget(m_failure);
    column->addWidget(m_busy, 0, Qt::AlignLeft);
    column->addWidget(m_data);
    // Takes the height left over, so short content stays at the top instead of spreading out.
    column->addStretch(1);
    return scroll;
}

void AppDetailPane::show(std::optional<InstalledApp> app, std::optional<AppDetails> details)
{
    // Both comparisons must come before the moves below, which overwrite the old values.
    const bool sameApp = app == m_app;
    const bool sameDetails = details == m_details;
    m_app = std::move(app);
    m_details = std::move(details);
    // Rows are rebuilt only for new details, not in refresh(), so a job that starts or an icon
    // that arrives leaves them alone. When the details go away, as on a switch to an app whose
    // details are still to come, the old rows stay in place and refresh() hides them.
    if (!sameDetails && m_details)
        fillData(*m_details);
    if (!sameApp || !sameDetails)
        refresh();
}

void AppDetailPane::refresh()
{
    if (!m_app) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    const InstalledApp &app = *m_app;
    const QString path = qtText(app.path.display);
    // The size is in logical pixels; passing the device pixel ratio keeps the icon sharp, so at a
    // ratio of 2 the 64 side is drawn from 128 pixels.
    m_icon->setPixmap(m_icons->icon(path, qtText(app.bundleId.value_or("")))
                          .pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    m_name->setText(AppsLabels::appName(app.name));
    m_version->setText(qtText(app.version.value_or("")));
    // Hidden when there is no version, so the name is centred against the icon without an empty
    // line below it.
    m_version->setVisible(app.version.has_value());
    // refresh() also runs for jobs and icons; the field is set only when the path really differs.
    if (m_path->path() != path)
        m_path->setPath(path);
    m_copy->setValue(path);
    // A path that is not exact names another file: it is never shown in Files.
    m_showInFiles->setVisible(!app.path.lossy);
    // Hidden under the same condition as the button, so the menu offers no way around it.
    m_revealAction->setVisible(!app.path.lossy);
    m_uninstall->setVisible(AppsStore::canUninstall(app));
    // Visible depends on the app alone, enabled on the moment: the details must have arrived and
    // no job may be running. The button therefore turns grey while a job runs and comes back
    // through runningChanged.
    m_uninstall->setEnabled(m_details.has_value() && m_jobs.isIdle());

    const auto &failure = m_apps.detailsFailure();
    m_failure->setText(failure ? qtText(*failure) : QString());
    m_failure->setVisible(failure.has_value());
    // The spinner stands for details that are neither there nor failed. Once either arrives it
    // goes, and the data or the failure text takes its place.
    m_busy->setVisible(!m_details && !failure);
    m_data->setVisible(m_details.has_value());
}

void AppDetailPane::fillData(const AppDetails &details)
{
    // Taking an item out of a layout deletes neither the item nor its widget. Both are deleted
    // here, or the old rows would stay visible as children of m_data.
    while (QLayoutItem *item = m_dataRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_dataRows->addWidget(sizeRow(tr("App"), details.app.allocatedBytes,
                                  AppsLabels::font(TextStyle::body, QFont::Normal), m_data,
                                  QStringLiteral("detail.appRow")));
    // Each group adds a divider, a bold row with its total and one entry per item. With two groups
    // of 3 and 1 items the column holds 1 + (2 + 3) + (2 + 1) = 9 widgets, the app row included;
    // without leftovers only the app row shows.
    for (const auto &group : LocationGroup::groups(details.leftovers)) {
        m_dataRows->addWidget(AppsLabels::divider(m_data));
        m_dataRows->addWidget(sizeRow(qtText(group.location), group.bytes,
                                      AppsLabels::font(TextStyle::body, QFont::DemiBold), m_data,
                                      QStringLiteral("detail.group")));
        for (const auto &leftover : group.items) {
            auto *item = new QWidget(m_data);
            item->setObjectName(QStringLiteral("detail.item"));
            auto *lines = new QVBoxLayout(item);
            // The left margin of 10 sets the items in under the title of their group.
            lines->setContentsMargins(10, 0, 0, 0);
            lines->setSpacing(2);
            QLabel *evidence = AppsLabels::make(qtText(leftover.evidence), TextStyle::body, AppsLabels::Tone::secondary,
                                                item, QStringLiteral("item.evidence"));
            evidence->setWordWrap(true);
            // Eliding in the middle keeps the start of the path and the file name readable in a
            // narrow pane.
            auto *path = new ElidedLabel(Qt::ElideMiddle, item);
            path->setObjectName(QStringLiteral("item.path"));
            path->setText(qtText(PathText::shown(leftover.path.display)));
            path->setToolTip(path->text());
            path->setFont(Typography::font(TextStyle::callout));
            AppsLabels::secondary(path);
            lines->addWidget(evidence);
            lines->addWidget(path);
            m_dataRows->addWidget(item);
        }
    }
}

void AppDetailPane::copyPath() const
{
    if (!m_app)
        return;
    // Copies the path in its display form, also when it is not exact; only showing it in Files is
    // withheld then.
    FileActions::copy(qtText(m_app->path.display));
}

void AppDetailPane::revealPath() const
{
    // Checked again here and not just through the hidden controls, so no caller can open another
    // file's place.
    if (m_app && !m_app->path.lossy)
        FileActions::desktop().showInFiles({ qtText(m_app->path.display) });
}

} // namespace sorvik

#include "moc_AppDetailPane.cpp"
