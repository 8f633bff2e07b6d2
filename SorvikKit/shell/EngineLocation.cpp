/*
 * Works on path text alone: /opt/x/bin/app gives /opt/x/libexec/disk-sorvik/ plus the tool name,
 * because normalising folds "bin/.." away.
 */
#include "SorvikKit/shell/EngineLocation.h"

#include "SorvikKit/channel/SorvikKit.h"

#include <filesystem>

namespace sorvik {

std::string engineExecutableBeside(const std::string &programPath)
{
    const std::filesystem::path program(programPath);
    const auto engine = program.parent_path() / ".." / "libexec" / "disk-sorvik" / SorvikKit::kToolName;
    return engine.lexically_normal().string();
}

std::string engineExecutableURL()
{
    std::error_code error;
    // The error_code overload reports failure without throwing; an empty program path then gives a
    // relative result starting with "../libexec".
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return engineExecutableBeside(error ? std::string() : self.string());
}

} // namespace sorvik
