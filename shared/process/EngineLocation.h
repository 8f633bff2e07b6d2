#pragma once
// Where a program of ours finds the engine and the other programs of its prefix: libexec/disk-sorvik/
// beside the bin/ folder it runs from, which holds in the build tree and in an installed prefix alike.
// The file is not checked here.

#include <string>
#include <string_view>

namespace sorvik {

// The engine's file name in libexec/disk-sorvik/.
inline constexpr std::string_view kEngineFileName = "sorvik";

// The running program's own path (through /proc/self/exe); empty when it cannot be read.
std::string ownProgramPath();
// The engine beside the running program.
std::string engineExecutableURL();
// The engine for a program at programPath: <its folder>/../libexec/disk-sorvik/sorvik, normalised.
std::string engineExecutableBeside(const std::string &programPath);
// Any of our programs in libexec/disk-sorvik/ for a program at programPath in bin/.
std::string libexecProgramBeside(const std::string &programPath, std::string_view name);

} // namespace sorvik
