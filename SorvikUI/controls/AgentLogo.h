#pragma once
// The logo of an AI coding agent (the agent's lower-case key, "claude", "codex", …) in a square of a
// given size: our own monogram artwork drawn in the ink colour, else for "vscode" the installed app's
// icon 30 % larger than the square, overflowing it while layouts reserve only the square, else nothing
// (the view then takes no space). Decorative: the caller's text names the agent.

#include <QIcon>
#include <QPointer>
#include <QWidget>

namespace sorvik {

class AgentLogo : public QWidget
{
    Q_OBJECT
public:
    AgentLogo(const QString &agent, double size, QWidget *parent = nullptr);

    // The agents whose desktop app stands in for a logo, by key → the app's tool name, which ToolIcon
    // knows by its desktop-file ids (a distribution's package, a Flatpak, …).
    static QString appTool(const QString &agent);
    static bool hasLogo(const QString &agent);
    static QIcon appIcon(const QString &agent);

    // Draws the logo for the square; an app icon overflows it by 15 % on each side. Returns false when
    // there is nothing to draw.
    static bool paint(QPainter &painter, const QRectF &square, const QString &agent, const QColor &ink);

    ~AgentLogo() override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A widget cannot paint past its own edge: the overflowing app icon is drawn by a sibling that
    // covers the square and its margin, follows the logo and takes no part in layouts or input.
    void placeOverflow();

    QString m_agent;
    QPointer<QWidget> m_overflow;
};

} // namespace sorvik
