#pragma once
// Notices that cross from one of our programs to the others (the appearance or the status item's
// settings changed), each with a small dictionary of typed values. Tests use the in-process centre;
// the programs use the session bus.

#include "shared/settings/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace sorvik {

class NotificationCenter
{
public:
    // The payload is absent when a notice arrived without a readable dictionary.
    using Observer = std::function<void(const PropertyDictionary *userInfo)>;
    using Token = std::uint64_t;

    virtual ~NotificationCenter() = default;

    virtual void post(std::string_view name, const PropertyDictionary &userInfo) = 0;
    virtual Token addObserver(std::string_view name, Observer observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

} // namespace sorvik
