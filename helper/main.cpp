// The privileged helper: started as root by systemd when the app connects to its socket, runs the
// administrator tasks the user authorises, and exits when it has been idle for a while.
#include "helper/Activity.h"
#include "helper/CallerCheck.h"
#include "helper/EngineLaunch.h"
#include "helper/HelperServer.h"
#include "helper/HelperSetup.h"
#include "helper/ListeningSocket.h"
#include "helper/PolkitCheck.h"
#include "shared/core/Log.h"
#include "shared/process/BrokenPipes.h"

#include <filesystem>
#include <unistd.h>

using namespace sorvik;

namespace {

// Builds the setup from the path of the running executable, read from /proc/self/exe, so it
// doesn't depend on how argv[0] was spelled. An empty result means the arguments were refused and
// the reason is already logged; main then exits with 2.
std::optional<HelperSetup> setupFrom(int argc, char **argv, const Log &log)
{
    std::error_code error;
    HelperSetup setup = HelperSetup::installed(std::filesystem::read_symlink("/proc/self/exe", error));
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef SORVIK_HELPER_TEST_OPTIONS
    if (const auto refused = setup.applyTestOptions(arguments)) {
        log.error(*refused);
        return std::nullopt;
    }
#else
    if (!arguments.empty()) {
        log.error("the helper takes no options");
        return std::nullopt;
    }
#endif
    return setup;
}

UnixSocket listeningSocket(const HelperSetup &setup, const Log &log)
{
    std::string problem;
    // A set socketPath makes the helper bind its own socket; otherwise it takes the one systemd
    // opened. Either way an invalid socket comes back with its reason in problem, and the caller
    // only has to test isValid().
    UnixSocket socket =
        setup.socketPath ? ListeningSocket::bindAt(*setup.socketPath, problem) : ListeningSocket::fromSystemd(problem);
    if (!socket.isValid())
        log.error(problem);
    return socket;
}

} // namespace

int main(int argc, char **argv)
{
    const Log log(std::string(PrivilegedHelper::serviceName), "helper");
    keepRunningWhenReadersGo();
    // From here on, relative paths don't depend on the directory the helper was started in, and no
    // mounted volume is kept busy as its working directory.
    if (::chdir("/") != 0)
        return 1;
    const auto setup = setupFrom(argc, argv, log);
    if (!setup)
        return 2;
    UnixSocket listening = listeningSocket(*setup, log);
    if (!listening.isValid())
        return 1;

    HelperRequests requests(PolkitCheck(setup->pkcheck, log),
                            EngineLaunch(setup->engine, setup->engineRules, setup->runLimit, log));
    // The server is declared last, so it is destroyed before requests, callers and activity, which
    // are handed to it. The listening socket is moved in and must not be used afterwards.
    const CallerCheck callers(setup->appProgram);
    Activity activity(setup->idleExit, Activity::Clock::now());
    HelperServer server(std::move(listening), requests, callers, activity, log);
    return server.serve();
}
