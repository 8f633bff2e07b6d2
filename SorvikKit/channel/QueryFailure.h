#pragma once
// A failed short engine query as the user reads it: the engine's own first error, the store's sentence
// for an answer without one, or the engine channel's sentence for its own failures.

#include "SorvikKit/channel/EngineError.h"

#include <string>
#include <variant>

namespace sorvik {

struct QueryFailure
{
    std::string message;

    static QueryFailure of(const EngineError &error) { return { error.message() }; }
    bool operator==(const QueryFailure &) const = default;
};

// A query's value, or why there is none.
template<typename T> using QueryResult = std::variant<T, QueryFailure>;

} // namespace sorvik
