/*
 * Turns a tool's display name into an icon and the box to draw it in. image() first looks for a
 * bundled SVG, then falls back to appIcon(), which walks the desktop ids of the name until one has
 * a desktop entry. The widget does this lookup once, in its constructor, and paintEvent() only
 * draws the stored result.
 */
#include "SorvikUI/controls/ToolIcon.h"

#include "SorvikUI/icons/Icons.h"
#include "platform/DesktopEntries.h"

#include <QFile>
#include <QHash>
#include <QPainter>

namespace sorvik {
namespace {

const QHash<QString, QStringList> &desktopIdTable()
{
    // Names are matched exactly, case included, and the ids of a row are tried from left to right:
    // "Zed" looks for "dev.zed.Zed" before "zed".
    static const QHash<QString, QStringList> table {
        { QStringLiteral("Visual Studio Code"), { "code", "com.visualstudio.code", "code-oss" } },
        { QStringLiteral("Cursor"), { "cursor" } },
        { QStringLiteral("Android Studio"), { "android-studio", "jetbrains-studio", "com.google.AndroidStudio" } },
        { QStringLiteral("Docker Desktop"), { "docker-desktop" } },
        { QStringLiteral("JetBrains"), { "jetbrains-toolbox" } },
        { QStringLiteral("Claude"), { "claude-desktop" } },
        { QStringLiteral("Claude Code"), { "claude-desktop" } },
        { QStringLiteral("Codex"), { "codex" } },
        { QStringLiteral("Cursor Agent"), { "cursor" } },
        { QStringLiteral("Windsurf"), { "windsurf" } },
        { QStringLiteral("Zed"), { "dev.zed.Zed", "zed" } },
        { QStringLiteral("Warp"), { "dev.warp.Warp", "warp-terminal" } },
        { QStringLiteral("Google Chrome"), { "google-chrome", "com.google.Chrome" } },
        { QStringLiteral("Microsoft Edge"), { "microsoft-edge", "com.microsoft.Edge" } },
        { QStringLiteral("Brave"), { "brave-browser", "com.brave.Browser" } },
        { QStringLiteral("Firefox"), { "firefox", "firefox-esr", "org.mozilla.firefox" } },
        { QStringLiteral("Kiro"), { "kiro" } },
        { QStringLiteral("Antigravity"), { "antigravity" } },
        { QStringLiteral("Goose"), { "goose" } },
    };
    return table;
}

QString ownImage(const QString &tool)
{
    const QString path = QStringLiteral(":/sorvik/tools/%1.svg").arg(tool);
    return QFile::exists(path) ? path : QString();
}

} // namespace

QStringList ToolIcon::desktopIds(const QString &tool)
{
    // A name without a row yields an empty list, so the loop in appIcon() does not run and the
    // icon is null.
    return desktopIdTable().value(tool);
}

QIcon ToolIcon::appIcon(const QString &tool)
{
    for (const QString &id : desktopIds(tool)) {
        const QString entry = platform::DesktopEntries::find(id);
        // The first id that has an entry decides the icon; the ids after it are not looked up.
        if (!entry.isEmpty())
            return Icons::fromIconName(platform::DesktopEntries::iconName(entry));
    }
    return {};
}

ToolIcon::Image ToolIcon::image(const QString &tool)
{
    if (const QString own = ownImage(tool); !own.isEmpty()) {
        const QIcon icon(own);
        // Asking for a size far above the box brings out the image's proportions, which are then
        // fitted into 40 by 18: a 2:1 image gets a box of 36 by 18, a 4:1 image one of 40 by 10.
        const QSize natural = icon.actualSize(QSize(1024, 1024));
        return { icon, natural.isEmpty() ? kImageBox : natural.scaled(kImageBox, Qt::KeepAspectRatio) };
    }
    return { appIcon(tool), QSize(kAppIconSide, kAppIconSide) };
}

ToolIcon::ToolIcon(const QString &tool, QWidget *parent)
    : QWidget(parent)
{
    const Image drawn = image(tool);
    m_icon = drawn.icon;
    m_box = drawn.box;
    setFixedSize(m_icon.isNull() ? QSize(0, 0) : m_box);
}

void ToolIcon::paintEvent(QPaintEvent *)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    m_icon.paint(&painter, rect());
}

} // namespace sorvik

#include "moc_ToolIcon.cpp"
