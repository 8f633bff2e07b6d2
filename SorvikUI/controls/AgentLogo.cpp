#include "SorvikUI/controls/AgentLogo.h"

#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QFile>
#include <QPainter>

namespace sorvik {
namespace {

constexpr double kAppIconScale = 1.3;

QString logoPath(const QString &agent)
{
    return QStringLiteral(":/sorvik/agents/%1.svg").arg(agent);
}

} // namespace

QString AgentLogo::appTool(const QString &agent)
{
    return agent == QLatin1String("vscode") ? QStringLiteral("Visual Studio Code") : QString();
}

bool AgentLogo::hasLogo(const QString &agent)
{
    return !agent.isEmpty() && !agent.contains(QLatin1Char('/')) && QFile::exists(logoPath(agent));
}

QIcon AgentLogo::appIcon(const QString &agent)
{
    const QString tool = appTool(agent);
    return tool.isEmpty() ? QIcon() : ToolIcon::appIcon(tool);
}

bool AgentLogo::paint(QPainter &painter, const QRectF &square, const QString &agent, const QColor &ink)
{
    if (hasLogo(agent)) {
        const QSize side = square.size().toSize();
        painter.drawPixmap(square.topLeft(),
                           Icons::tint(QIcon(logoPath(agent)), side, ink, painter.device()->devicePixelRatioF()));
        return true;
    }
    const QIcon icon = appIcon(agent);
    if (icon.isNull())
        return false;
    const double grow = square.width() * (kAppIconScale - 1) / 2;
    icon.paint(&painter, square.adjusted(-grow, -grow, grow, grow).toRect());
    return true;
}

AgentLogo::AgentLogo(const QString &agent, double size, QWidget *parent)
    : QWidget(parent)
    , m_agent(agent)
{
    const bool drawn = hasLogo(agent) || !appIcon(agent).isNull();
    const int side = qRound(size);
    setFixedSize(drawn ? QSize(side, side) : QSize(0, 0));
}

void AgentLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A widget cannot paint beyond its edge, where an app icon 30 % larger than the square would be
    // cut off: the widget draws that icon whole, as large as it fits.
    QRectF square(rect());
    if (!hasLogo(m_agent)) {
        const double inset = square.width() * (1 - 1 / kAppIconScale) / 2;
        square.adjust(inset, inset, -inset, -inset);
    }
    paint(painter, square, m_agent, Theme::ink.resolve(this));
}

} // namespace sorvik
