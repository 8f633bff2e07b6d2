#pragma once
// The product's version and build number, fixed by the build. The app and the privileged helper name
// their build to each other with text(), and run nothing together unless the two texts are equal.

#include <string>
#include <string_view>

namespace sorvik {

struct ProductVersion
{
    // "0.1.0"
    static std::string_view shortVersion();
    // The build number, "1" unless the build was given another.
    static std::string_view build();
    // "<short version> (<build>)", for example "0.1.0 (1)".
    static std::string text() { return std::string(shortVersion()) + " (" + std::string(build()) + ")"; }
};

} // namespace sorvik
