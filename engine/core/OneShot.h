#pragma once
// Running one command from a terminal or from another program: `sorvik <command> ... [--json]`.

#include <string>
#include <vector>

namespace sorvik::engine {

// Runs the command in args (args[0] is the command) and prints its answer; returns the exit status.
int runOneShot(const std::vector<std::string> &args);

} // namespace sorvik::engine
