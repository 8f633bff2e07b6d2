#pragma once
// The number and byte-size texts a caller wants in its sentences. Records that build display texts take
// them as a parameter, so they stay plain C++ and tests pin the wording without a locale.

#include <cstdint>
#include <functional>
#include <string>

namespace sorvik {

struct NumberTexts
{
    // A count with the locale's grouping ("1,234").
    std::function<std::string(std::uint64_t)> number;
    // A size in bytes ("1.5 MB").
    std::function<std::string(std::uint64_t)> bytes;
};

} // namespace sorvik
