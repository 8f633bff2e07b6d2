#pragma once
// The Disk activity page: a notice while nothing keeps the history, three tiles (the drive's health,
// what was written today, the live rates), the reads-and-writes chart, the apps using the disk and the
// drive card, in one scrolling column. While it is on screen it has the activity model sample.

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;

namespace sorvik {

class ActivityAppsCard;
class ActivityChartCard;
class ActivityModel;
class DriveCard;
class HealthTile;
class MonitorOffNotice;
class MonitorStore;
class NavigationModel;
class RightNowTile;
class WrittenTodayTile;

class ActivityView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kSpacing = 14;
    static constexpr int kTileSpacing = 12;
    static constexpr int kScrollMs = 350;

    // monitor may be none: the monitor then counts as off.
    ActivityView(ActivityModel &model, const MonitorStore *monitor, NavigationModel &navigation,
                 QWidget *parent = nullptr);
    ~ActivityView() override;

    // Brings the drive card to the top of the page.
    void showDrive();
    // The notice button's action.
    void openSettings();

    QScrollArea *scrollArea() const { return m_scroll; }
    MonitorOffNotice *notice() const { return m_notice; }
    HealthTile *healthTile() const { return m_health; }
    WrittenTodayTile *writtenTodayTile() const { return m_written; }
    RightNowTile *rightNowTile() const { return m_rightNow; }
    ActivityChartCard *chartCard() const { return m_chart; }
    ActivityAppsCard *appsCard() const { return m_apps; }
    DriveCard *driveCard() const { return m_drive; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildContent();
    void refresh();
    void refreshHealth();
    void startSampling();
    void stopSampling();

    ActivityModel &m_model;
    QPointer<const MonitorStore> m_monitor;
    NavigationModel &m_navigation;
    QScrollArea *m_scroll;
    MonitorOffNotice *m_notice = nullptr;
    HealthTile *m_health = nullptr;
    WrittenTodayTile *m_written = nullptr;
    RightNowTile *m_rightNow = nullptr;
    ActivityChartCard *m_chart = nullptr;
    ActivityAppsCard *m_apps = nullptr;
    DriveCard *m_drive = nullptr;
    QPointer<QVariantAnimation> m_scrolling;
    bool m_sampling = false;
};

} // namespace sorvik
