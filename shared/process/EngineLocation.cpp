/*
 * Derives the paths of sibling programs from a program's own path, by text alone apart from
 * reading /proc/self/exe.
 */
#include "shared/process/EngineLocation.h"

#include <filesystem>

namespace sorvik {

std::string libexecProgramBeside(const std::string &programPath, std::string_view name)
{
    const std::filesystem::path program(programPath);
    // "/usr/bin/app" with the name "sorvik" gives "/usr/bin/../libexec/disk-sorvik/sorvik",
    // normalised to "/usr/libexec/disk-sorvik/sorvik".
    const auto beside = program.parent_path() / ".." / "libexec" / "disk-sorvik" / name;
    return beside.lexically_normal().string();
}

std::string engineExecutableBeside(const std::string &programPath)
{
    return libexecProgramBeside(programPath, kEngineFileName);
}

std::string ownProgramPath()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string engineExecutableURL()
{
    return engineExecutableBeside(ownProgramPath());
}

} // namespace sorvik
