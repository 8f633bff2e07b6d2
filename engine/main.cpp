// sorvik: the Disk Sorvik engine. `sorvik serve` answers the app over standard streams; any other
// command runs once and prints its answer.
#include "engine/core/CommandTable.h"
#include "engine/core/OneShot.h"
#include "engine/core/Serve.h"
#include "shared/process/BrokenPipes.h"

#include <cstring>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <vector>

int main(int argc, char **argv)
{
    // The programs run the engine through the descriptor they checked (/proc/self/fd/N), so the kernel
    // names the process after that number; system monitors show this name instead.
    ::prctl(PR_SET_NAME, "sorvik", 0, 0, 0);
    sorvik::keepRunningWhenReadersGo();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args.front() == "--help" || args.front() == "-h" || args.front() == "help") {
        std::cout << sorvik::engine::helpText();
        return args.empty() ? 2 : 0;
    }
    // The usual spelling of `version`, with the same answer.
    if (args.front() == "--version")
        args.front() = "version";
    if (args.front() == "serve") {
        sorvik::engine::ServeOptions options;
        options.environment = sorvik::engine::CommandContext::fromProcess({}).environment;
        options.faults = sorvik::engine::TestFaults::fromEnvironment(options.environment);
        return sorvik::engine::runServe(options);
    }
    return sorvik::engine::runOneShot(args);
}
