#pragma once
// Finds the folder that the app, the monitor and the widget host share. The group identifier comes
// from the program's build information; the helper's has none, so it has no container.
//
// On Linux the container is ${XDG_STATE_HOME:-~/.local/state}/<group id without the team prefix>/
// (never under ~/.cache, which the cleaner may empty); SORVIK_GROUP_CONTAINER replaces it in tests.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct AppGroup
{
    static constexpr std::string_view infoKey = "SorvikAppGroup";

    // Looks a variable up; none when it is not set.
    using Environment = std::function<std::optional<std::string>(const std::string &name)>;
    static Environment processEnvironment();

    // The value unchanged when it starts with a ten-character team prefix and a dot, else none.
    static std::optional<std::string> identifier(const std::optional<std::string> &value);

    // The container folder for the group named by the build information's value, or none. The
    // folder need not exist yet; writers create it.
    static std::optional<std::filesystem::path> containerPath(const std::optional<std::string> &infoValue,
                                                              const Environment &env = processEnvironment());
};

} // namespace sorvik
