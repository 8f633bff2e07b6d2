#pragma once
// When the computer booted, from the kernel's statistics file (whole seconds).

#include <chrono>
#include <filesystem>
#include <optional>

namespace sorvik {

struct BootTime
{
    // None when the file or its "btime" line cannot be read.
    static std::optional<std::chrono::system_clock::time_point> read(const std::filesystem::path &procRoot = "/proc");
};

} // namespace sorvik
