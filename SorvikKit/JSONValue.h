#pragma once
// An open-shaped JSON value carried as it arrived.

#include "shared/JsonDecode.h"

namespace sorvik {

struct JSONValue
{
    json::Json value;

    bool operator==(const JSONValue &) const = default;
};

inline void fromJson(const json::Json &j, JSONValue &out)
{
    out.value = j;
}

} // namespace sorvik
