#pragma once
// The icon of an apps-card row, by the first rule that applies: the computer for the remainder row, an
// AI coding agent's logo or a developer tool's own image for a tool of that name, the app's icon from
// its desktop entry, else the generic executable.

#include "Disk_Sorvik/activity/ActivityAppsLines.h"

#include <QString>
#include <QWidget>

namespace sorvik {

class ActivityIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 22;
    static constexpr int kLogoSide = 18;

    struct Choice
    {
        enum class Source { computer, agentLogo, toolImage, app };
        Source source = Source::app;
        // The agent's name, the image's resource path, or the app's desktop file (empty: none).
        QString key;
        bool operator==(const Choice &) const = default;
    };

    explicit ActivityIcon(QWidget *parent = nullptr);

    void setLine(const ActivityAppsLines::Line &line);
    const Choice &choice() const { return m_choice; }

    static Choice choose(const ActivityAppsLines::Line &line);
    // Command names of AI coding agents, lower-cased, to the agent's logo name.
    static QString agentFor(const QString &command);
    // Command names of developer tools, lower-cased, to the name of their image.
    static QString toolImageFor(const QString &command);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Choice m_choice;
};

} // namespace sorvik
