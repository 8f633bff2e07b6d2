#pragma once
// The Settings page: an about block (icon, name, version, "Send Feedback…") and the sections
// Appearance, Background Monitor, Menu Bar, Administrator Tasks, Updates and Privacy in one scrolling column at most
// 640 wide. It holds nothing but the appearance choice: every row shows a store and acts on it. When the page is shown,
// and whenever the app comes back to the front, the stores read the desktop's state again (a switch flipped in the
// startup settings, access granted meanwhile).

#include <QWidget>

class QPushButton;

namespace sorvik {

class AccessStore;
class AppActivation;
class AppAppearance;
class AppearancePicker;
class FeedbackCenter;
class JobCenter;
class MaintenanceStore;
class MenuBarStore;
class MonitorStore;
class ScanStore;
class UpdateStore;
struct DesktopActions;

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 640;

    struct Sources
    {
        MonitorStore &monitor;
        MenuBarStore &menuBar;
        MaintenanceStore &maintenance;
        AccessStore &access;
        ScanStore &scan;
        UpdateStore &updates;
        JobCenter &jobs;
        FeedbackCenter &feedback;
        AppAppearance &appearance;
        AppActivation &activation;
        const DesktopActions &desktop;
    };

    explicit SettingsView(Sources sources, QWidget *parent = nullptr);

    // "Version 0.1.0", with " (<build>)" when the build differs from it.
    static QString versionLine(const QString &version, const QString &build);

    AppearancePicker *appearancePicker() const { return m_picker; }
    QPushButton *sendFeedbackButton() const { return m_sendFeedback; }
    // The page's column (for the width rule).
    QWidget *column() const { return m_column; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *aboutBlock();
    void addSections(QLayout *into);
    void becameActive();

    Sources m_sources;
    QWidget *m_column = nullptr;
    AppearancePicker *m_picker = nullptr;
    QPushButton *m_sendFeedback = nullptr;
};

} // namespace sorvik
