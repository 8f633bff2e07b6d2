#pragma once
// Paths as the texts show them: the home folder shortened to "~", or just the last component. The texts
// made for showing have hidden characters escaped (VisibleText); lastComponent is the raw name.

#include <string>
#include <string_view>

namespace sorvik {

class PathText
{
public:
    PathText() = delete;

    // "~" for the home folder itself, "~/rest" inside it, the path unchanged elsewhere; escaped for showing.
    static std::string tilde(std::string_view path, std::string_view home);

    // A name or path as shown in a cell: escaped for showing.
    static std::string shown(std::string_view path);
    // The last component, escaped for showing.
    static std::string shownName(std::string_view path);

    // The last path component; trailing slashes do not count ("/a/b/" gives "b", "/" gives "/").
    static std::string_view lastComponent(std::string_view path);

private:
    static std::string tildeRaw(std::string_view path, std::string_view home);
};

} // namespace sorvik
