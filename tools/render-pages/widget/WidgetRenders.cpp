// The desktop widget in each size, from the sample entry and from fixture containers read the way the
// host reads them (a full container, no scan yet, a low disk, the monitor off, nothing at all), and
// the host's gallery.

#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"
#include "Disk_Sorvik_Widgets/host/WidgetGallery.h"
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "shared/files/SharedFilesReader.h"
#include "tools/render-pages/Backdrop.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"

#include <QDateTime>

namespace sorvik::render {
namespace {

using std::chrono::seconds;

// Every reading gives the same moment, so ages worked out from it, such as activity written 30
// seconds ago, do not grow while the renders are made.
class FixedClock final : public Clock
{
public:
    SystemTime now() const override
    {
        return SystemTime(
            std::chrono::milliseconds(QDateTime(QDate(2025, 3, 12), QTime(14, 30), Qt::LocalTime).toMSecsSinceEpoch()));
    }
};

// Shared by the fixture files and the providers, so both count from one moment. It also outlives
// the static provider of the gallery.
const FixedClock kClock;
// The defaults describe a full container with the monitor on, so a fixture names only what
// differs. The summary flag counts only when there is a container, and the state names both the
// render and its folder.
struct Fixture
{
    QString state;
    std::optional<VolumeCapacity> capacity;
    bool container = true;
    bool summary = true;
    bool monitorOn = true;
};

// Writes the fixture's files into its own container and returns the source that reads them.
LiveEntrySource containerSource(const RenderContext &context, const Fixture &fixture)
{
    const std::string folder = (context.fixtures + QStringLiteral("/widget-") + fixture.state).toStdString();
    const SystemTime now = kClock.now();
    const SharedFiles files { folder };
    if (fixture.container) {
        if (fixture.summary) {
            WidgetSummary summary = WidgetSample::summary(now);
            summary.scannedAt = now - seconds(3 * 86400);
            // Keeps the first five categories. A shorter list would be padded with blank ones, so
            // the sample needs at least five.
            summary.categories.resize(5);
            files.write(summary);
        }
        // Activity, history and monitor state are written even when the summary is not, which sets
        // a container without a scan apart from no container at all.
        files.write(WidgetSample::activity(now - seconds(30)));
        files.write(WidgetSample::history(now, WidgetSample::usedBytes));
        files.write(MonitorState { 1, fixture.monitorOn, now });
    }
    LiveEntrySource source;
    source.groupInfoValue =
        fixture.container ? std::optional<std::string>("QT7XM2KP4N.com.qetra.DiskSorvik") : std::nullopt;
    // Only this one name gets an answer, so the machine's real environment cannot steer a render.
    source.environment = [folder](const std::string &name) -> std::optional<std::string> {
        return name == "SORVIK_GROUP_CONTAINER" ? std::optional<std::string>(folder) : std::nullopt;
    };
    source.startupDisk = [capacity = fixture.capacity] {
        return capacity;
    };
    // Asked after the fields above are set. The files are read once, here, and the source then
    // hands out that same snapshot; without a container its snapshot stays at the default.
    if (const auto container = source.files())
        source.snapshot = [snapshot = SharedFilesReader::readNow(*container)] {
            return snapshot;
        };
    return source;
}

std::vector<Fixture> fixtures()
{
    const VolumeCapacity disk { "Computer", 512 * kGB, 201'400'000'000, std::nullopt };
    const VolumeCapacity low { "Computer", 512 * kGB, 31'700'000'000, std::nullopt };
    return {
        { QStringLiteral("container"), disk },
        { QStringLiteral("noscan"), disk, true, false },
        { QStringLiteral("low"), low },
        { QStringLiteral("monitoroff"), disk, true, true, false },
        { QStringLiteral("nodata"), std::nullopt, false, false },
    };
}

QWidget *onDesktop(const DiskWidgetEntry &entry, WidgetSize size, Look look)
{
    return new Backdrop(new DiskWidgetEntryView(entry, widgetfamily::of(size), look), look);
}

} // namespace

void widgetRenders(RenderList &list)
{
    for (const WidgetSize size : widgetsize::allCases) {
        const QString view = QStringLiteral("widget-") + QString::fromUtf8(widgetsize::text(size).data());
        list.add(view, QStringLiteral("sample"), [size](RenderContext &context) -> QWidget * {
            return onDesktop(WidgetSample::entry(kClock.now()), size, context.look);
        });
        for (const Fixture &fixture : fixtures()) {
            // The fixture is copied into the builder because the list it comes from lasts only as
            // long as the loop.
            list.add(view, fixture.state, [size, fixture](RenderContext &context) -> QWidget * {
                const ConfigurableProvider provider(kClock, containerSource(context, fixture));
                const Timeline timeline = provider.timeline(ChangeIntent {}, TimelineContext {});
                // The picture shows the first entry of the timeline, which must therefore not be
                // empty.
                return onDesktop(timeline.entries.front(), size, context.look);
            });
        }
    }
    list.add(QStringLiteral("widget-gallery"), QStringLiteral("sample"), [](RenderContext &context) -> QWidget * {
        // Static, so the provider is still there for as long as the returned gallery may use it.
        // It is built on the first call and shared by later ones.
        static const ConfigurableProvider provider(kClock, LiveEntrySource {});
        return new WidgetGallery(provider, context.look);
    });
}

} // namespace sorvik::render
