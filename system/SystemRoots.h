#pragma once
// Where the sampling code finds the kernel's views of processes, block devices and device nodes.
// Tests point these at fixture trees.

#include <filesystem>

namespace sorvik {

struct SystemRoots
{
    std::filesystem::path proc = "/proc";
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";
};

} // namespace sorvik
