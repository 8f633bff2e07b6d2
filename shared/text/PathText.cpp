/*
 * Shortens the raw path first and escapes the result afterwards, so escapes cannot disturb the
 * comparison with home.
 */
#include "shared/text/PathText.h"

#include "shared/text/VisibleText.h"

namespace sorvik {

std::string PathText::tilde(std::string_view path, std::string_view home)
{
    return VisibleText::escaped(tildeRaw(path, home));
}

std::string PathText::shown(std::string_view path)
{
    return VisibleText::escaped(path);
}

std::string PathText::shownName(std::string_view path)
{
    return VisibleText::escaped(lastComponent(path));
}

std::string PathText::tildeRaw(std::string_view path, std::string_view home)
{
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // An empty home would match every absolute path ("/etc" as "~/etc"), and a home of "/" would
    // show the root as "~".
    if (home.empty() || home == "/")
        return std::string(path);
    if (path == home)
        return "~";
    // The slash test keeps "/home/abc" from counting as inside "/home/ab".
    if (path.size() > home.size() && path.substr(0, home.size()) == home && path[home.size()] == '/')
        return "~" + std::string(path.substr(home.size()));
    return std::string(path);
}

std::string_view PathText::lastComponent(std::string_view path)
{
    // Stops at one character, so "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace sorvik
