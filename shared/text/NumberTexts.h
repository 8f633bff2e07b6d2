#pragma once
// The number and byte-size texts a caller wants in its sentences. Records that build display texts take
// them as a parameter, so tests can pin the wording without a locale; by default they are Format's in the
// user's locale.

#include "shared/text/Format.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sorvik {

struct NumberTexts
{
    // A count with the locale's grouping ("1,234").
    std::function<std::string(std::uint64_t)> number = [](std::uint64_t count) { return Format::number(count); };
    // A size in bytes ("1.5 MB").
    std::function<std::string(std::uint64_t)> bytes = [](std::uint64_t count) { return Format::bytes(count); };
};

} // namespace sorvik
