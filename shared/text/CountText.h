#pragma once
// Counts in sentences: the noun takes the form that English plural rules (ICU's) choose for the count,
// so no sentence reads "1 folders". The texts are English whatever the locale; the digits are the
// locale's.

#include "shared/text/FormatContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik {

class CountText
{
public:
    CountText() = delete;

    // "1 folder", "1,843 folders".
    static std::string of(std::uint64_t count, std::string_view one, std::string_view other,
                          const FormatContext &context = {});
    // The noun alone, for sentences that place the count themselves.
    static std::string_view noun(std::uint64_t count, std::string_view one, std::string_view other);
};

} // namespace sorvik
