#pragma once
// The widget host: the placed widgets with their windows and timelines, the gallery that places new
// ones, the remembered placements and the login entry that follows them. Each widget's timeline is
// rebuilt on its reload date and whenever the container's files it shows change, which the host's one
// reader of the container learns off the main thread; links go to the app.

#include "Disk_Sorvik_Widgets/host/WidgetAutostart.h"
#include "Disk_Sorvik_Widgets/host/WidgetPlacements.h"
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"
#include "Disk_Sorvik_Widgets/timeline/WidgetTimeline.h"
#include "SorvikUI/theme/Look.h"
#include "shared/core/Executor.h"
#include "shared/files/SharedFilesReader.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sorvik {

class ContainerWatcher;
class PlacedWidget;
class WidgetGallery;

class WidgetHost : public QObject
{
    Q_OBJECT
public:
    using OpenLink = std::function<void(const QString &url)>;

    // The files the widget shows.
    static SharedFilesReader::Files widgetFiles();
    // How often the container is looked at besides its changes: the minute file is rewritten every minute
    // without a change being reported, and a timeline takes it as last read.
    static constexpr std::chrono::seconds kLookEvery { 60 };

    // executor: the main thread's; worker: where the container is read.
    WidgetHost(SettingsStore &settings, WidgetAutostart autostart, LiveEntrySource source, OpenLink openLink,
               const Clock &clock, Executor &executor, Executor &worker, Look look, QObject *parent = nullptr);
    ~WidgetHost() override;

    // Shows the widgets placed before; the login entry is brought in line with them.
    void restore();
    void showGallery();
    void setLook(Look look);

    const std::vector<WidgetPlacement> &placements() const { return m_placements; }
    PlacedWidget *window(const std::string &id) const;
    WidgetTimeline *timeline(const std::string &id) const;
    WidgetGallery *gallery() const;
    ContainerWatcher *watcher() const { return m_watcher.get(); }
    const SharedFilesReader &reader() const { return m_reader; }

    std::string add(WidgetSize size);
    void remove(const std::string &id);
    void setChange(const std::string &id, ChangeOption change);
    void setSize(const std::string &id, WidgetSize size);
    void setPosition(const std::string &id, QPoint topLeft);

Q_SIGNALS:
    // No widget is placed and the gallery is closed: nothing is left to show.
    void idle();

private:
    struct Placed
    {
        std::unique_ptr<WidgetTimeline> timeline;
        std::unique_ptr<PlacedWidget> window;
    };

    void open(const WidgetPlacement &placement);
    void reloadAll();
    void filesRead(const SharedFilesReader::Files &changed);
    void lookAgain();
    void store();
    void checkIdle();
    WidgetPlacement *find(const std::string &id);
    WidgetTimeline::Build buildFor(const ChangeIntent &configuration) const;
    QPoint freeSpot(WidgetSize size) const;
    QPoint onScreen(QPoint topLeft, WidgetSize size) const;

    WidgetPlacements m_store;
    WidgetAutostart m_autostart;
    SharedFilesReader m_reader;
    bool m_readOnce = false;
    LiveEntrySource m_source;
    ConfigurableProvider m_provider;
    OpenLink m_openLink;
    const Clock &m_clock;
    Executor &m_executor;
    Look m_look;
    std::vector<WidgetPlacement> m_placements;
    std::map<std::string, Placed> m_placed;
    std::unique_ptr<ContainerWatcher> m_watcher;
    Executor::TimerId m_lookTimer = 0;
    QPointer<WidgetGallery> m_gallery;
};

} // namespace sorvik
