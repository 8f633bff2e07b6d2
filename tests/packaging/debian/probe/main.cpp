// Starts the engine beside this program through the app's verified transport, asks its version and
// prints the answer line. Exit status 1 when the engine was refused or did not answer.
#include "SorvikKit/channel/WireLines.h"
#include "SorvikKit/shell/VerifiedTransport.h"
#include "shared/process/BuiltEngine.h"
#include "shared/process/EngineLocation.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <utility>

using namespace sorvik;

int main()
{
    const std::string engine = engineExecutableURL();
    VerifiedTransport transport(engine, BuiltEngine::rulesFor(engine));
    std::promise<std::string> answer;
    bool answered = false;
    const auto error = transport.start({ [&](std::string line) {
                                            if (!std::exchange(answered, true))
                                                answer.set_value(std::move(line));
                                        },
                                         [](std::optional<EngineError>) {
                                         } });
    if (error) {
        std::fprintf(stderr, "%s\n", error->message().c_str());
        return 1;
    }
    auto line = answer.get_future();
    if (transport.send(*requestLine(1, { "version" })) ||
        line.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "the engine did not answer\n");
        return 1;
    }
    std::printf("%s\n", line.get().c_str());
    transport.stop();
    return 0;
}
