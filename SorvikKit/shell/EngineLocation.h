#pragma once
// Where a program of ours finds the engine: libexec/disk-sorvik/ beside the bin/ folder it runs from,
// which holds in the build tree and in an installed prefix alike. The file is not checked here.

#include <string>

namespace sorvik {

// The engine beside the running program (found through /proc/self/exe).
std::string engineExecutableURL();
// The engine for a program at programPath: <its folder>/../libexec/disk-sorvik/sorvik, normalised.
std::string engineExecutableBeside(const std::string &programPath);

} // namespace sorvik
