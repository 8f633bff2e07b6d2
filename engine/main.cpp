// sorvik: the Disk Sorvik engine. `sorvik serve` answers the app over standard streams; any other
// command runs once and prints its answer.
#include "engine/core/CommandTable.h"
#include "engine/core/OneShot.h"
#include "engine/core/Serve.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args.front() == "--help" || args.front() == "-h" || args.front() == "help") {
        std::cout << sorvik::engine::helpText();
        return args.empty() ? 2 : 0;
    }
    if (args.front() == "serve") {
        sorvik::engine::ServeOptions options;
        options.environment = sorvik::engine::CommandContext::fromProcess({}).environment;
        options.faults = sorvik::engine::TestFaults::fromEnvironment(options.environment);
        return sorvik::engine::runServe(options);
    }
    return sorvik::engine::runOneShot(args);
}
