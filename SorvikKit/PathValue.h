#pragma once
// A path or file name as the engine sends it: its text, and whether that text lost bytes on the way.
// A lossy path is shown but never handed back to the engine.

#include "shared/JsonDecode.h"

#include <string>

namespace sorvik {

struct PathValue
{
    std::string display;
    bool lossy = false;

    friend bool operator==(const PathValue &, const PathValue &) = default;
};

inline void fromJson(const json::Json &j, PathValue &out)
{
    json::requireObject(j, "PathValue");
    out.display = json::required<std::string>(j, "display");
    out.lossy = json::optionalOr<bool>(j, "lossy", false);
}

} // namespace sorvik
