#pragma once
// A process environment as a map, passed in so tests can choose every variable a lookup depends on.

#include <map>
#include <optional>
#include <string>

namespace sorvik {

using Environment = std::map<std::string, std::string>;

// The running process's own environment.
Environment currentEnvironment();
// The variable's value; none when it is unset or empty.
std::optional<std::string> environmentValue(const Environment &environment, const std::string &name);

} // namespace sorvik
