#pragma once
// One error the engine reports: a stable code and a sentence for the user.

#include "shared/JsonDecode.h"

#include <string>

namespace sorvik {

struct EngineErrorEntry
{
    std::string code;
    std::string message;

    friend bool operator==(const EngineErrorEntry &, const EngineErrorEntry &) = default;
};

inline void fromJson(const json::Json &j, EngineErrorEntry &out)
{
    json::requireObject(j, "EngineErrorEntry");
    out.code = json::required<std::string>(j, "code");
    out.message = json::required<std::string>(j, "message");
}

} // namespace sorvik
