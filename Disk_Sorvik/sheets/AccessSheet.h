#pragma once
// Explains Full Disk Access, sends the user to the desktop's settings for it, and, when a grant has not
// taken effect, offers to quit and reopen the app; once access is on, it confirms it. It decides nothing
// itself: it shows the access store's state and tells the store when the user went to the settings.

#include <QDialog>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace sorvik {

class AccessStore;
class TextLabel;
struct DesktopActions;

class AccessSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    // quit: ends this instance once its replacement has started (the way closing the window does).
    AccessSheet(AccessStore &access, const DesktopActions &desktop, std::function<void()> quit,
                QWidget *parent = nullptr);

    TextLabel *title() const { return m_title; }
    // The body's lines, top to bottom.
    QStringList bodyLines() const;
    // The buttons shown, leading to trailing.
    QList<QPushButton *> buttons() const;

private:
    void rebuild();
    void openSettings();
    void relaunch();
    QPushButton *addButton(const QString &title, const QString &name);

    AccessStore &m_access;
    std::function<bool()> m_openSettings;
    std::function<bool()> m_relaunch;
    std::function<void()> m_quit;
    TextLabel *m_title;
    QWidget *m_body;
    QWidget *m_buttons;
};

} // namespace sorvik
