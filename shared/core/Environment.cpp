/*
 * Copies the process's environment into a map, and looks up variables in such a map.
 */
#include "shared/core/Environment.h"

extern char **environ;

namespace sorvik {

Environment currentEnvironment()
{
    Environment environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        // Splits at the first equals sign, so A=b=c gives b=c for A. If a name occurs twice,
        // emplace keeps the first.
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

std::optional<std::string> environmentValue(const Environment &environment, const std::string &name)
{
    const auto it = environment.find(name);
    if (it == environment.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

} // namespace sorvik
