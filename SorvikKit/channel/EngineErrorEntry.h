#pragma once
// One error the engine reports on a final line (and inside some answers): a machine code and a sentence.

#include "shared/core/JsonDecode.h"

#include <string>

namespace sorvik {

struct EngineErrorEntry
{
    std::string code;
    std::string message;

    bool operator==(const EngineErrorEntry &) const = default;
};

inline void fromJson(const json::Json &value, EngineErrorEntry &out)
{
    json::requireObject(value, "EngineErrorEntry");
    out.code = json::required<std::string>(value, "code");
    out.message = json::required<std::string>(value, "message");
}

} // namespace sorvik
