#pragma once
// Names the kit shares with the app shell.

#include "shared/process/EngineLocation.h"

#include <string_view>

namespace sorvik {

struct SorvikKit
{
    // The engine's file name in libexec/disk-sorvik/.
    static constexpr std::string_view kToolName = kEngineFileName;
    // Our web site's host, named where the user is told to download the app again.
    static constexpr std::string_view kSiteHost = "disksorvik.qetra.com";
};

} // namespace sorvik
