#pragma once
// The icon of a developer tool, browser or AI coding agent given by its display name: our own image
// when the kit draws one, else the installed app's icon from its desktop entry, else nothing (the view
// then takes no space).

#include <QIcon>
#include <QStringList>
#include <QWidget>

namespace sorvik {

class ToolIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAppIconSide = 18;
    static constexpr QSize kImageBox { 40, 18 };

    explicit ToolIcon(const QString &tool, QWidget *parent = nullptr);

    // The desktop-file ids (without ".desktop") that stand for the tool on Linux, in the order tried;
    // empty for a tool with no Linux app.
    static QStringList desktopIds(const QString &tool);
    // The installed app's icon, or a null icon.
    static QIcon appIcon(const QString &tool);

    // What the view draws, for painters that draw it themselves: the icon (null when there is none)
    // and the box it fills.
    struct Image
    {
        QIcon icon;
        QSize box;
    };
    static Image image(const QString &tool);

    bool isEmpty() const { return m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    QSize m_box;
};

} // namespace sorvik
