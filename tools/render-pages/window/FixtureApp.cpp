#include "tools/render-pages/window/FixtureApp.h"

namespace sorvik::render {
namespace {

EngineClient::TransportFactory transports(FixtureEngine::Answers answers, std::optional<std::string> failure)
{
    return [answers = std::move(answers), failure = std::move(failure)]() -> std::unique_ptr<EngineTransport> {
        if (!failure)
            return std::make_unique<FixtureEngine>(answers);
        struct Refusing final : EngineTransport
        {
            std::string why;
            std::optional<EngineError> start(Handlers) override { return EngineError::launchFailed(why); }
            std::optional<EngineError> send(std::string) override { return EngineError::notRunning(); }
            void stop() override { }
        };
        auto refusing = std::make_unique<Refusing>();
        refusing->why = *failure;
        return refusing;
    };
}

} // namespace

FixtureApp::FixtureApp(RenderContext &context, FixtureEngine::Answers answers, std::optional<std::string> startFailure)
    : appearance(settings, nullptr, notices, context.appLook)
    , model(AppServices { .main = main,
                          .background = background,
                          .clock = clock,
                          .defaults = settings,
                          .activation = activation,
                          .engineTransport = transports(std::move(answers), std::move(startFailure)),
                          .startupDisk = [] { return std::optional<VolumeCapacity>(); },
                          .activity = [] { return std::optional<DiskActivity>(); },
                          .loginItem = &loginItems,
                          .monitorDefaults = &monitorDomain,
                          .notices = &notices })
{ }

} // namespace sorvik::render
