/*
 * Turns an apps-card line into a 22 px picture in two steps. choose() reduces the line to a source
 * and a key, and setLine() stores that choice and asks for a repaint when it differs from the last
 * one. paintEvent() then works from the stored choice alone, so the line need not outlive
 * setLine(). A command missing from both lookup tables ends up with the app rule.
 */
#include "Disk_Sorvik/activity/ActivityIcon.h"

#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikWidgetViews/pages/AppIconCache.h"

#include <QFile>
#include <QHash>
#include <QPainter>

namespace sorvik {
namespace {

// Built on the first call and kept from then on, so the returned reference stays valid. Keys must
// be lower case, as agentFor() lowers the command before looking it up.
const QHash<QString, QString> &agentLogos()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("claude"), QStringLiteral("claude") },
        { QStringLiteral("codex"), QStringLiteral("codex") },
        { QStringLiteral("gemini"), QStringLiteral("gemini") },
        { QStringLiteral("copilot"), QStringLiteral("copilot") },
        { QStringLiteral("cursor-agent"), QStringLiteral("cursor") },
        { QStringLiteral("grok"), QStringLiteral("grok") },
        { QStringLiteral("kiro"), QStringLiteral("kiro") },
        { QStringLiteral("cline"), QStringLiteral("cline") },
        { QStringLiteral("windsurf"), QStringLiteral("windsurf") },
    };
    return table;
}

const QHash<QString, QString> &toolImages()
{
    // Several commands may share one image: rustc gives Cargo, so its path becomes
    // :/sorvik/tools/Cargo.svg. The value has to match the resource's file name in case and
    // spaces.
    static const QHash<QString, QString> table {
        { QStringLiteral("cargo"), QStringLiteral("Cargo") },
        { QStringLiteral("rustc"), QStringLiteral("Cargo") },
        { QStringLiteral("node"), QStringLiteral("Node.js") },
        { QStringLiteral("npm"), QStringLiteral("npm") },
        { QStringLiteral("npx"), QStringLiteral("npm") },
        { QStringLiteral("pnpm"), QStringLiteral("pnpm") },
        { QStringLiteral("yarn"), QStringLiteral("Yarn") },
        { QStringLiteral("bun"), QStringLiteral("Bun") },
        { QStringLiteral("bunx"), QStringLiteral("Bun") },
        { QStringLiteral("brew"), QStringLiteral("Homebrew") },
        { QStringLiteral("go"), QStringLiteral("Go") },
        { QStringLiteral("uv"), QStringLiteral("uv") },
        { QStringLiteral("uvx"), QStringLiteral("uv") },
        { QStringLiteral("poetry"), QStringLiteral("Poetry") },
        { QStringLiteral("conda"), QStringLiteral("conda") },
        { QStringLiteral("swift"), QStringLiteral("Swift Package Manager") },
    };
    return table;
}

// Where the kit keeps a tool's own image (a monogram of ours; ToolIcon shows the same by the tool's name).
QString toolImagePath(const QString &image)
{
    return QStringLiteral(":/sorvik/tools/%1.svg").arg(image);
}

} // namespace

QString ActivityIcon::agentFor(const QString &command)
{
    // An unknown command gives an empty string, which choose() reads as no match.
    return agentLogos().value(command.toLower());
}

QString ActivityIcon::toolImageFor(const QString &command)
{
    return toolImages().value(command.toLower());
}

ActivityIcon::Choice ActivityIcon::choose(const ActivityAppsLines::Line &line)
{
    using Source = Choice::Source;
    if (line.isRemainder)
        return { Source::computer, {} };
    if (line.kind == ProcessGroup::Kind::tool) {
        // An agent without a logo to draw falls through rather than leave a blank square.
        const QString agent = agentFor(line.name);
        if (!agent.isEmpty() && (AgentLogo::hasLogo(agent) || !AgentLogo::appIcon(agent).isNull()))
            return { Source::agentLogo, agent };
        const QString image = toolImageFor(line.name);
        // A table entry alone is not enough: without the file in the resources the line goes on to
        // the app rule.
        if (!image.isEmpty() && QFile::exists(toolImagePath(image)))
            return { Source::toolImage, toolImagePath(image) };
    }
    // Also the end for tools that matched nothing; a line without an icon path leaves the key
    // empty.
    return { Source::app, line.iconPath ? QString::fromStdString(*line.iconPath) : QString() };
}

ActivityIcon::ActivityIcon(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
}

void ActivityIcon::setLine(const ActivityAppsLines::Line &line)
{
    Choice choice = choose(line);
    // An equal source and key would paint the same picture, so no repaint is asked for.
    if (choice == m_choice)
        return;
    m_choice = std::move(choice);
    update();
}

void ActivityIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (m_choice.source) {
    case Choice::Source::computer:
        Icons::icon("desktopcomputer").paint(&painter, rect());
        return;
    case Choice::Source::agentLogo: {
        // (22 - 18) / 2 leaves 2 px on each side, so a logo gets 18 px while the other images are
        // given all 22.
        const double inset = (kSide - kLogoSide) / 2.0;
        AgentLogo::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_choice.key,
                         Theme::ink.resolve(this));
        return;
    }
    case Choice::Source::toolImage:
        QIcon(m_choice.key).paint(&painter, rect());
        return;
    case Choice::Source::app:
        break;
    }
    // An empty key stands for no desktop file, so it is turned back into none rather than passed
    // on as an empty path.
    const std::optional<std::string> desktopFile =
        m_choice.key.isEmpty() ? std::nullopt : std::optional(m_choice.key.toStdString());
    AppIconCache::icon(desktopFile).paint(&painter, rect());
}

} // namespace sorvik

#include "moc_ActivityIcon.cpp"
