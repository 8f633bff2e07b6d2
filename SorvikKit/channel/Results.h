#pragma once
// The usual wrapper of an answer's payload: {"results": ...}; every other key of the line is ignored.

#include "shared/core/JsonDecode.h"

namespace sorvik {

template<typename T> struct Results
{
    T results {};
};

template<typename T> void fromJson(const json::Json &value, Results<T> &out)
{
    json::requireObject(value, "Results");
    out.results = json::required<T>(value, "results");
}

} // namespace sorvik
