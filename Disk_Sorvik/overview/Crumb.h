#pragma once
// One folder of the folder browser's path: its title, how many trail entries lead up to and include it
// (the count that goes back to it), and its path.

#include <string>

namespace sorvik {

struct Crumb
{
    std::string title;
    int depth = 0;
    std::string path;

    bool operator==(const Crumb &) const = default;
};

} // namespace sorvik
