/*
 * Settles in the constructor which of three pictures to show and paints that one from then on. An
 * agent with a logo wins, then an icon found through the desktop entry; the terminal symbol is the
 * default that remains when neither is found.
 */
#include "Disk_Sorvik/approval/RequesterIcon.h"

#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/DesktopEntries.h"

#include <QPainter>

namespace sorvik {
namespace {

QIcon desktopIcon(const std::string &entry)
{
    QString id = QString::fromStdString(entry);
    // The lookup is given the id without its suffix, which is 8 characters long: "foo.desktop"
    // becomes "foo".
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    const QString file = platform::DesktopEntries::find(id);
    return file.isEmpty() ? QIcon() : Icons::fromIconName(platform::DesktopEntries::iconName(file));
}

} // namespace

RequesterIcon::RequesterIcon(const Requester &requester, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    if (requester.agent && AgentLogo::hasLogo(QString::fromStdString(*requester.agent))) {
        m_agent = QString::fromStdString(*requester.agent);
        m_shown = Shown::agentLogo;
    } else if (requester.bundlePath) {
        m_appIcon = desktopIcon(*requester.bundlePath);
        // A missing entry or an icon that cannot be found leaves m_shown at its terminal default.
        if (!m_appIcon.isNull())
            m_shown = Shown::appIcon;
    }
}

void RequesterIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (m_shown) {
    case Shown::agentLogo:
        AgentLogo::paint(painter, QRectF(rect()), m_agent, Theme::ink.resolve(this));
        return;
    case Shown::appIcon:
        m_appIcon.paint(&painter, rect());
        return;
    case Shown::terminal:
        break;
    }
    const QSize side(kSymbolSide, kSymbolSide);
    // Centred in the widget: (32 - 22) / 2 leaves 5 on each side.
    const QRect symbol(QPoint((kSide - kSymbolSide) / 2, (kSide - kSymbolSide) / 2), side);
    painter.drawPixmap(symbol, Icons::tinted("terminal", side, Theme::inkSecondary.resolve(this), devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_RequesterIcon.cpp"
