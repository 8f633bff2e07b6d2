#pragma once
// A path or file name as the engine sends it: always an object with its display text and whether that
// text lost bytes on the way (a lossy path is never handed back to the engine).

#include "shared/core/JsonDecode.h"

#include <cstddef>
#include <functional>
#include <string>

namespace sorvik {

struct PathValue
{
    std::string display;
    bool lossy = false;

    bool operator==(const PathValue &) const = default;
};

inline void fromJson(const json::Json &value, PathValue &out)
{
    json::requireObject(value, "PathValue");
    out.display = json::required<std::string>(value, "display");
    out.lossy = json::optionalOr<bool>(value, "lossy", false);
}

} // namespace sorvik

template<> struct std::hash<sorvik::PathValue>
{
    std::size_t operator()(const sorvik::PathValue &p) const noexcept
    {
        return std::hash<std::string>()(p.display) * 31 + (p.lossy ? 1 : 0);
    }
};
