/*
 * Shows an agent's mark: a bundled SVG tinted in the ink colour if there is one, otherwise the
 * icon of the agent's app, otherwise nothing. App icons are drawn 1.3 times the logo's size, which
 * does not fit within this widget, so a sibling widget in the same parent draws them.
 * placeOverflow() creates that sibling and keeps it in step, and event() calls it whenever the
 * parent, geometry or visibility changes.
 */
#include "SorvikUI/controls/AgentLogo.h"

#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QFile>
#include <QPainter>

namespace sorvik {
namespace {

constexpr double kAppIconScale = 1.3;

QString logoPath(const QString &agent)
{
    return QStringLiteral(":/sorvik/agents/%1.svg").arg(agent);
}

// The app icon of an agent, drawn over the logo's square and the margin around it.
class OverflowIcon final : public QWidget
{
public:
    OverflowIcon(QIcon icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

} // namespace

QString AgentLogo::appTool(const QString &agent)
{
    return agent == QLatin1String("vscode") ? QStringLiteral("Visual Studio Code") : QString();
}

bool AgentLogo::hasLogo(const QString &agent)
{
    // The name becomes part of a resource path, so one with a slash is refused and cannot point
    // into another folder.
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
    // The growth is split between both sides: a square of 20 gains 3 on each and the icon covers
    // 26.
    const double grow = square.width() * (kAppIconScale - 1) / 2;
    icon.paint(&painter, square.adjusted(-grow, -grow, grow, grow).toRect());
    return true;
}

AgentLogo::AgentLogo(const QString &agent, double size, QWidget *parent)
    : QWidget(parent)
    , m_agent(agent)
{
    // With neither logo nor icon the widget shrinks to nothing, so it leaves no blank square.
    const bool drawn = hasLogo(agent) || !appIcon(agent).isNull();
    const int side = qRound(size);
    setFixedSize(drawn ? QSize(side, side) : QSize(0, 0));
    placeOverflow();
}

AgentLogo::~AgentLogo()
{
    // The overflow icon is a child of this widget's parent, so Qt would not delete it along with
    // this widget.
    delete m_overflow;
}

bool AgentLogo::event(QEvent *event)
{
    // The base class handles the event first; the overflow icon is then placed from the settled
    // state.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeOverflow();
        break;
    default:
        break;
    }
    return handled;
}

void AgentLogo::placeOverflow()
{
    if (hasLogo(m_agent) || !parentWidget()) {
        delete m_overflow;
        return;
    }
    if (!m_overflow) {
        const QIcon icon = appIcon(m_agent);
        if (icon.isNull())
            return;
        m_overflow = new OverflowIcon(icon, parentWidget());
    } else if (m_overflow->parentWidget() != parentWidget()) {
        // After a move to another parent the icon must follow, since geometry() is in the parent's
        // coordinates.
        m_overflow->setParent(parentWidget());
    }
    const int grow = qRound(width() * (kAppIconScale - 1) / 2);
    m_overflow->setGeometry(geometry().adjusted(-grow, -grow, grow, grow));
    // Asks whether this widget would show once its parent does, so the icon is also right when
    // placed before the window appears.
    m_overflow->setVisible(isVisibleTo(parentWidget()));
    m_overflow->raise();
}

void AgentLogo::paintEvent(QPaintEvent *)
{
    // Without a parent to draw in, the app icon is drawn whole within the square.
    if (m_overflow)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF square(rect());
    if (!hasLogo(m_agent)) {
        // Undoes in advance the growth that paint() adds: a widget of 26 is inset by 3 to 20,
        // which paint() enlarges to 26 again.
        const double inset = square.width() * (1 - 1 / kAppIconScale) / 2;
        square.adjust(inset, inset, -inset, -inset);
    }
    paint(painter, square, m_agent, Theme::ink.resolve(this));
}

} // namespace sorvik

#include "moc_AgentLogo.cpp"
