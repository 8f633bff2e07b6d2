#pragma once
// A path or file name as the engine sends it: its text, and whether that text lost bytes on the way.

#include "shared/JsonDecode.h"

#include <string>

namespace sorvik {

struct PathValue
{
    std::string display;
    bool lossy = false;

    bool operator==(const PathValue &) const = default;
};

inline void fromJson(const json::Json &j, PathValue &out)
{
    json::requireObject(j, "PathValue");
    out.display = json::required<std::string>(j, "display");
    out.lossy = json::optionalOr<bool>(j, "lossy", false);
}

} // namespace sorvik
