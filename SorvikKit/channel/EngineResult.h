/*
 * Holds either a value or an EngineError in one variant, whose active index tells which.
 */
#pragma once
// A value or the engine channel's error: what a completion receives.

#include "SorvikKit/channel/EngineError.h"

#include <utility>
#include <variant>

namespace sorvik {

template<typename T> class EngineResult
{
public:
    // Both constructors are implicit, so a plain value or error converts on return.
    EngineResult(T value)
        : m_value(std::in_place_index<0>, std::move(value))
    { }
    EngineResult(EngineError error)
        : m_value(std::in_place_index<1>, std::move(error))
    { }

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Test ok() first: std::get throws std::bad_variant_access when the other side is held.
    const T &value() const { return std::get<0>(m_value); }
    T &value() { return std::get<0>(m_value); }
    const EngineError &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, EngineError> m_value;
};

} // namespace sorvik
