#pragma once
// Paths as the texts show them: the home folder shortened to "~", or just the last component.

#include <string>
#include <string_view>

namespace sorvik {

class PathText
{
public:
    PathText() = delete;

    // "~" for the home folder itself, "~/rest" inside it, the path unchanged elsewhere.
    static std::string tilde(std::string_view path, std::string_view home);

    // The last path component; trailing slashes do not count ("/a/b/" gives "b", "/" gives "/").
    static std::string_view lastComponent(std::string_view path);
};

} // namespace sorvik
