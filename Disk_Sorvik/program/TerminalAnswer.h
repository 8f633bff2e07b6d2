#pragma once
// What `disk-sorvik --help` and `--version` print: answered on the terminal before any window, display or
// running app is touched.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sorvik {

// The exit status once the arguments asked only for the help or the version (written to out); nothing
// when the app should start.
std::optional<int> answerOnTerminal(const std::vector<std::string> &arguments, std::ostream &out);

} // namespace sorvik
