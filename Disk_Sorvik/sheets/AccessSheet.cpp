/*
 * Shows a dialog whose text and buttons are thrown away and built anew whenever the access store
 * reports a change. rebuild() picks one of two faces: a confirmation with a single button once
 * access is granted, or an explanation with two or three buttons until then. The header, the two
 * containers and their layouts are made once in the constructor and stay; only their contents and
 * the title change.
 */
#include "Disk_Sorvik/sheets/AccessSheet.h"

#include "Disk_Sorvik/app/DesktopActions.h"
#include "SorvikKit/channel/SorvikKit.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/FixedWidth.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kPadding = 24;
constexpr int kSpacing = 14;
constexpr int kIconSize = 56;

// Deletes at once and not through deleteLater(), so that bodyLines() and buttons(), which search
// the same direct children, find no leftovers after a rebuild. findChildren() returns its own
// list, which makes deleting inside the loop possible.
void clear(QWidget *widget)
{
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
}

} // namespace

// The desktop's functions are copied, so the sheet does not need the DesktopActions object later.
// The access store is kept by reference and must outlive the sheet.
AccessSheet::AccessSheet(AccessStore &access, const DesktopActions &desktop, std::function<void()> quit,
                         QWidget *parent)
    : QDialog(parent)
    , m_access(access)
    , m_openSettings(desktop.openAccessSettings)
    , m_relaunch(desktop.relaunch)
    , m_quit(std::move(quit))
    , m_title((new TextLabel({}, TextStyle::title2))->semibold())
    , m_body(new QWidget)
    , m_buttons(new QWidget)
{
    setObjectName(QStringLiteral("accessSheet"));
    setWindowTitle(tr("Full Disk Access"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(kSpacing);
    auto *icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/sorvik/app/com.qetra.DiskSorvik.svg"))
                        .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    header->addWidget(icon);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(kSpacing);
    layout->addWidget(m_body);
    // The buttons sit a little apart from the text.
    layout->addSpacing(6);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_buttons);

    connect(&m_access, &AccessStore::statusChanged, this, &AccessSheet::rebuild);
    connect(&m_access, &AccessStore::needsRelaunchChanged, this, &AccessSheet::rebuild);
    // Must come after the layouts are installed, as rebuild() adds to them without checking.
    rebuild();
}

// Children are listed in the order they were added, which rebuild() makes the order from top to
// bottom.
QStringList AccessSheet::bodyLines() const
{
    QStringList lines;
    for (const TextLabel *line : m_body->findChildren<TextLabel *>(Qt::FindDirectChildrenOnly))
        lines << line->text();
    return lines;
}

QList<QPushButton *> AccessSheet::buttons() const
{
    return m_buttons->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

void AccessSheet::rebuild()
{
    clear(m_body);
    clear(m_buttons);
    auto *buttons = static_cast<QHBoxLayout *>(m_buttons->layout());
    // Deleted widgets leave the layout by themselves, but the stretch is no widget and would stay.
    // Without this loop each rebuild would add one more stretch ahead of the buttons.
    while (buttons->count() > 0)
        delete buttons->takeAt(0);
    // The stretch comes first and pushes the buttons to the trailing edge.
    buttons->addStretch(1);
    const auto line = [this](const QString &text, TextLabel::Tone tone) {
        m_body->layout()->addWidget((new TextLabel(text, TextStyle::body, tone))->wrapping());
    };

    // A granted status settles it: needsRelaunch() is not asked on this path.
    if (m_access.status() == AccessStatus::granted) {
        m_title->setText(tr("Full Disk Access Is On"));
        line(tr("Disk Sorvik can now scan every folder on this computer."), TextLabel::Tone::primary);
        QPushButton *done = addButton(tr("Done"), QStringLiteral("done"));
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        return fitHeightToWidth(this, kWidth);
    }
    m_title->setText(tr("Allow Full Disk Access"));
    line(tr("To scan every folder on this computer, Disk Sorvik needs Full Disk Access."), TextLabel::Tone::primary);
    // The host is passed with its length, so it needs no terminating zero.
    line(tr("Your files and scan results never leave this computer. Disk Sorvik contacts %1 only to check for "
            "updates.")
             .arg(QString::fromUtf8(SorvikKit::kSiteHost.data(), qsizetype(SorvikKit::kSiteHost.size()))),
         TextLabel::Tone::primary);
    line(tr("Allow Disk Sorvik to read all your files in System Settings › Apps › Disk Sorvik."),
         TextLabel::Tone::secondary);
    if (m_access.needsRelaunch())
        line(tr("If you turned it on, quit and reopen Disk Sorvik."), TextLabel::Tone::secondary);

    QPushButton *notNow = addButton(tr("Not Now"), QStringLiteral("notNow"));
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);
    // The extra button sits between the other two: Not Now, Quit & Reopen, Open System Settings.
    // The doubled ampersand in its title shows as one, since a single one would mark a keyboard
    // mnemonic.
    if (m_access.needsRelaunch()) {
        QPushButton *reopen = addButton(tr("Quit && Reopen"), QStringLiteral("quitAndReopen"));
        connect(reopen, &QPushButton::clicked, this, &AccessSheet::relaunch);
    }
    QPushButton *open = addButton(tr("Open System Settings"), QStringLiteral("openSystemSettings"));
    open->setDefault(true);
    connect(open, &QPushButton::clicked, this, &AccessSheet::openSettings);
    // The number of lines differs between the faces, so the height is fitted again after each
    // rebuild, here and on the granted path.
    fitHeightToWidth(this, kWidth);
}

// The order of calls is the order of the buttons, leading to trailing.
QPushButton *AccessSheet::addButton(const QString &title, const QString &name)
{
    auto *button = new BorderedButton(title, m_buttons);
    button->setObjectName(name);
    m_buttons->layout()->addWidget(button);
    return button;
}

void AccessSheet::openSettings()
{
    // Whether the settings opened or not, the user went to grant access.
    if (m_openSettings)
        m_openSettings();
    m_access.expectGrant();
}

void AccessSheet::relaunch()
{
    // The new instance waits for this one to be gone; a launch that failed leaves everything as it was.
    if (!m_relaunch || !m_relaunch())
        return;
    // Quitting waits for the next turn of the event loop, so the click that led here can finish
    // first. The timer is tied to the application and carries its own copy of the function, so it
    // still runs if the sheet is gone by then.
    QTimer::singleShot(0, qApp, [quit = m_quit] {
        if (quit)
            quit();
    });
}

} // namespace sorvik

#include "moc_AccessSheet.cpp"
