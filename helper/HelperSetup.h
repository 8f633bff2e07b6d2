#pragma once
// What the helper daemon works with: the one program allowed to call it, the polkit check, the engine
// it runs and the limits. An installed helper takes everything from its own prefix; the test build of
// the daemon takes options that point it at stand-ins, so tests need neither systemd, polkit nor root.

#include "shared/process/ExecutableCheck.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct HelperSetup
{
    std::string appProgram; // callers must run this very file
    std::string pkcheck = "/usr/bin/pkcheck";
    std::string engine;
    ExecutableCheck::Rules engineRules;
    std::chrono::milliseconds runLimit { 900'000 };
    std::chrono::milliseconds idleExit { 30'000 };
    // Listen here instead of on the socket systemd hands over.
    std::optional<std::string> socketPath;

    // The helper at <prefix>/libexec/disk-sorvik/disk-sorvik-helper: the app, the engine (this build's,
    // owned by root) and the limits of an installed copy.
    static HelperSetup installed(const std::filesystem::path &helperProgram);

    // --socket PATH, --app-exe PATH, --pkcheck PATH, --engine PATH --engine-sha256 HEX (an engine that
    // need not belong to root), --run-limit SECONDS, --idle-exit SECONDS. Why the options were refused,
    // or none.
    std::optional<std::string> applyTestOptions(const std::vector<std::string> &arguments);
};

} // namespace sorvik
