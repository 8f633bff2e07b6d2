#pragma once
// The app model for previews: every store over the fixture engine, on the main thread, with preferences
// in memory, a desktop that never has the app in front, and login items where the monitor runs. The
// window renders and the settings renders build on it.

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "SorvikKit/maintenance/HelperService.h"
#include "SorvikKit/monitor/MonitorService.h"
#include "SorvikUI/appearance/AppAppearance.h"
#include "platform/QtExecutor.h"
#include "shared/core/Clock.h"
#include "shared/core/SerialExecutor.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tools/render-pages/RenderContext.h"
#include "tools/render-pages/window/FixtureEngine.h"

#include <optional>
#include <string>

namespace sorvik::render {

struct FixtureApp
{
    // A preview is never the app in front.
    class StillActivation final : public AppActivation
    {
    public:
        bool isActive() const override { return false; }
        void activate() override { }
    };

    // A session whose startup entry for the monitor is in the state a render asks for.
    struct LoginItems final : MonitorService
    {
        bool isSupported() const override { return reported != MonitorStatus::unsupported; }
        MonitorStatus status() const override { return reported; }
        std::optional<std::string> registerItem() override { return failure; }
        std::optional<std::string> unregisterItem() override { return failure; }

        MonitorStatus reported = MonitorStatus::enabled;
        std::optional<std::string> failure;
    };

    // A privileged helper in the state a render asks for; a removal is refused with `refusal` when set.
    struct Helper final : HelperService
    {
        HelperStatus status() const override { return reported; }
        void registerHelper(ChangeDone done) override { done(refusal); }
        void unregisterHelper(ChangeDone done) override { done(refusal); }
        void run(const PrivilegedHelper::Task &, RunDone) override { }

        HelperStatus reported = HelperStatus::notRegistered;
        std::optional<std::string> refusal;
    };

    // startFailure: the engine does not start, with this reason.
    FixtureApp(RenderContext &context, FixtureEngine::Answers answers,
               std::optional<std::string> startFailure = std::nullopt);

    QtExecutor main;
    SystemClock clock;
    MemorySettingsStore settings;
    MemorySettingsStore monitorDomain;
    LocalNotificationCenter notices;
    AppAppearance appearance;
    StillActivation activation;
    LoginItems loginItems;
    Helper helper;
    // Its work uses the services above (the login items, for one): it stops before they go.
    SerialExecutor background { "render-disk" };
    AppModel model;
    PageContext pages { model, appearance };
};

} // namespace sorvik::render
