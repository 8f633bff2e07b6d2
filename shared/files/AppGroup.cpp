/*
 * Turns a group identifier into a container path without touching the disk. containerPath has
 * identifier check the prefix, strips it, and then picks the base folder through the lookup it was
 * given, so a caller can supply variables other than the process's own.
 */
#include "shared/files/AppGroup.h"

#include <cstdlib>
#include <regex>

namespace sorvik {

AppGroup::Environment AppGroup::processEnvironment()
{
    return [](const std::string &name) -> std::optional<std::string> {
        const char *value = std::getenv(name.c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::string> AppGroup::identifier(const std::optional<std::string> &value)
{
    if (!value)
        return std::nullopt;
    static const std::regex teamPrefix("^[A-Z0-9]{10}\\.");
    // Only the prefix is checked: "ABCDE12345." passes here, and containerPath refuses its empty
    // rest.
    if (!std::regex_search(*value, teamPrefix))
        return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> AppGroup::containerPath(const std::optional<std::string> &infoValue,
                                                             const Environment &env)
{
    const auto group = identifier(infoValue);
    if (!group)
        return std::nullopt;
    // Ten prefix characters and the dot make 11, so "ABCDE12345.demo" gives "demo".
    const std::string folderName = group->substr(11);
    // The rest must be a single folder name, as a slash or ".." could lead out of the state
    // folder.
    if (folderName.empty() || folderName == "." || folderName == ".." || folderName.find('/') != std::string::npos)
        return std::nullopt;

    // Used as it stands, with no folder name added, but only once the group has passed the checks
    // above.
    if (auto override = env("SORVIK_GROUP_CONTAINER"); override && !override->empty())
        return std::filesystem::path(*override);

    // Relative values of the XDG variables are invalid and ignored.
    if (auto state = env("XDG_STATE_HOME"); state && !state->empty() && state->front() == '/')
        return std::filesystem::path(*state) / folderName;
    auto home = env("HOME");
    if (!home || home->empty() || home->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*home) / ".local" / "state" / folderName;
}

} // namespace sorvik
