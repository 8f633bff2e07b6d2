#pragma once
// The widget host: the placed widgets with their windows and timelines, the gallery that places new
// ones, the remembered placements and the login entry that follows them. Each widget's timeline is
// rebuilt on its reload date and whenever the container's files change; links go to the app.

#include "Disk_Sorvik_Widgets/host/WidgetAutostart.h"
#include "Disk_Sorvik_Widgets/host/WidgetPlacements.h"
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"
#include "Disk_Sorvik_Widgets/timeline/WidgetTimeline.h"
#include "SorvikUI/theme/Look.h"
#include "shared/core/Executor.h"

#include <QObject>
#include <QPointer>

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

    WidgetHost(SettingsStore &settings, WidgetAutostart autostart, LiveEntrySource source, OpenLink openLink,
               const Clock &clock, Executor &executor, Look look, QObject *parent = nullptr);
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
    void store();
    void checkIdle();
    WidgetPlacement *find(const std::string &id);
    WidgetTimeline::Build buildFor(const ChangeIntent &configuration) const;
    QPoint freeSpot(WidgetSize size) const;
    QPoint onScreen(QPoint topLeft, WidgetSize size) const;

    WidgetPlacements m_store;
    WidgetAutostart m_autostart;
    LiveEntrySource m_source;
    ConfigurableProvider m_provider;
    OpenLink m_openLink;
    const Clock &m_clock;
    Executor &m_executor;
    Look m_look;
    std::vector<WidgetPlacement> m_placements;
    std::map<std::string, Placed> m_placed;
    std::unique_ptr<ContainerWatcher> m_watcher;
    QPointer<WidgetGallery> m_gallery;
};

} // namespace sorvik
