/*
 * Wires the app model to the fixture services held beside it, so a window can be built without the
 * real engine. The constructor's answers and optional failure go into a transport factory, and
 * that factory decides which engine the model meets.
 */
#include "tools/render-pages/window/FixtureApp.h"

#include "tools/render-pages/window/RefusingEngine.h"

namespace sorvik::render {
namespace {

EngineClient::TransportFactory transports(FixtureEngine::Answers answers, std::optional<std::string> failure)
{
    // The answers are copied into each transport, not moved, so the factory can be called again.
    return [answers = std::move(answers), failure = std::move(failure)]() -> std::unique_ptr<EngineTransport> {
        if (!failure)
            return std::make_unique<FixtureEngine>(answers);
        return std::make_unique<RefusingEngine>(*failure);
    };
}

} // namespace

// Members are built in the order the header declares them, so the settings, notices and other
// services exist before the appearance and the model take them.
FixtureApp::FixtureApp(RenderContext &context, FixtureEngine::Answers answers, std::optional<std::string> startFailure)
    : appearance(settings, nullptr, notices, context.appLook)
    , model(AppServices { .main = main,
                          .background = background,
                          .clock = clock,
                          .defaults = settings,
                          .activation = activation,
                          .engineTransport = transports(std::move(answers), std::move(startFailure)),
                          .startupDisk = [] { return std::optional<VolumeCapacity>(); },
                          .helper = &helper,
                          .loginItem = &loginItems,
                          .monitorDefaults = &monitorDomain,
                          .notices = &notices })
{ }

} // namespace sorvik::render
